// The base folders of the freedesktop conventions: where a user's settings
// and applications live. Read from the environment on every call, so a
// changed variable takes effect at once.
#pragma once

#include <string>
#include <vector>

namespace pm::host {

// $HOME, else the user's entry in the password database, else "/".
std::string homeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string xdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string xdgDataHome();
// The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::string> xdgDataDirs();

}  // namespace pm::host
