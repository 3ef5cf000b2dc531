#pragma once
// The absolute address of a link that a store page gives (a path, maybe with a query), made
// so that no link can name another site.

#include "runtime/text.h"

// `base` (the store's address: scheme, host and maybe a port, without a trailing slash)
// followed by `link`, when that is the store's own address: libcurl reads it as http or https
// with the scheme, host and port of `base` and no user information, and the link holds no
// control character (bytes below 0x20 and 0x7F; bytes from 0x80 are parts of GB18030
// characters and kept). Otherwise, and for an empty link, `base` alone. Byte for byte: the
// link is never re-encoded. Safe on any thread.
rt::Text store_address(const rt::Text& base, const rt::Text& link);
