#pragma once
// The program's start-up and end.

// The entry point: creates the globals, starts the kit, runs the start window until it has
// closed, then ends the process. Reads no command line.
[[noreturn]] void image_entry();
// Allocates the kit objects of both windows and fills in the start window's form texts.
void create_globals();
// The tear-down at the end of the process: frees the kit objects and empties the texts.
void release_globals();
