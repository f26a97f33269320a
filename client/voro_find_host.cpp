/*
 * One file-local port holds the host that current(), install() and choose() share, and the base
 * host ignores a closing bar.
 */
#include "voro_find_host.h"

#include "voro_port.h"

void voro_find_host::find_closed() {}

namespace {

voro_port<voro_find_host> port;

}  // namespace

voro_find_host* voro_find_host::current() { return port.current(); }

void voro_find_host::install(voro_find_host* host) { port.install(host); }

void voro_find_host::choose(voro_find_host* host) { port.choose(host); }
