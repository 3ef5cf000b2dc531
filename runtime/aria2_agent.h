#pragma once
// The automation agent that hands download tasks to a running aria2 over its JSON-RPC
// interface on 127.0.0.1 (never another host).

#include <memory>
#include <string>

#include "runtime/automation.h"

namespace rt {

struct Aria2Endpoint {
  int port = 6800;
  std::string secret;  // empty: none
};

// Reads rpc-listen-port and rpc-secret from aria2's configuration file
// (~/.aria2/aria2.conf when it exists, else $XDG_CONFIG_HOME/aria2/aria2.conf, ~/.config when
// unset or relative: the one aria2 reads); defaults where absent.
Aria2Endpoint read_aria2_endpoint();
// The same from a configuration file's text (key=value lines, '#' comments).
Aria2Endpoint parse_aria2_config(const std::string& text);

// An agent for aria2 at `endpoint`, or null when it does not answer aria2.getVersion within a
// second. Methods: "AddTask"(address) queues the address; "CommitTasks"() hands every queued
// address to aria2 with aria2.addUri, one call each. Other methods do nothing.
std::unique_ptr<AutomationAgent> connect_aria2_agent(const Aria2Endpoint& endpoint);

// The factory registered for "ThunderAgent.Agent".
std::unique_ptr<AutomationAgent> make_aria2_agent();

}  // namespace rt
