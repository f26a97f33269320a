// Every host, port, folder and file name the client uses, in one place.
#ifndef TOVIC_SETTINGS_H
#define TOVIC_SETTINGS_H

#include "release.h"

namespace settings {

// Defaults; the system configuration file may override each of them.
constexpr const char* DEFAULT_GAME_HOST = "game.morvane.net";
constexpr int DEFAULT_GAME_PORT = 23;
constexpr const char* DEFAULT_WEB_HOST = "www.morvane.net";
constexpr const char* DEFAULT_INFO_HOST = "info.morvane.net";

// Configuration folder, below $HOME, and the system file inside it.
constexpr const char* CONFIG_DIRECTORY = "/.config/morvane";
constexpr const char* SYSTEM_CONFIG_FILE = "/morvane.cfg";
constexpr const char* CHARACTER_FILE_SUFFIX = ".cfg";

// The sound pack below the configuration folder: its folder (also the
// path on the web site), the user's override folder and the version file.
constexpr const char* SOUNDPACK_FOLDER = "soundpack/";
constexpr const char* SOUNDPACK_CUSTOM_FOLDER = "soundpack/custom/";
constexpr const char* SOUND_FILE_SUFFIX = ".ogg";
constexpr const char* SOUND_VERSION_FILE = "/sound_version.cfg";

// Identification in the greeting line: the release number with the suffix
// by which the game server knows this kind of client.
constexpr const char* GREETING_PREFIX = "_tovic ";
constexpr const char* CLIENT_VERSION = TOVIC_VERSION "-mac";

// The URL opener, started without a shell.
constexpr const char* URL_OPENER = "xdg-open";

}  // namespace settings

#endif
