// The sound pack: sound effects by name, decoded once from the Ogg Vorbis
// files of the soundpack folder (or the user's custom folder), fetched in
// the background when missing or outdated, and their versions on file.
#ifndef TOVIC_VORO_SOUNDPACK_H
#define TOVIC_VORO_SOUNDPACK_H

#include <cstdio>

#include <wx/thread.h>

// "soundpack/" + name + ".ogg", cut to this many characters.
const int SOUND_KEY_MAX = 99;
// A name in a "sound" tag.
const int SOUND_NAME_MAX = 7999;
// Decoded samples must stay below this many bytes (just under 10 s).
const long SOUND_DECODED_LIMIT = 881999;
// Files larger than this are not even handed to the decoder.
const long SOUND_FILE_MAX = 4L * 1024 * 1024;
// The first line of the version file.
const int SOUND_VERSION_LINE_MAX = 10000;

enum sound_state {
    SOUND_NEW = 0,
    SOUND_DOWNLOADING = 1,  // no usable samples, a download runs
    SOUND_DOWNLOADED = 2,   // loaded at the next request
    SOUND_LOADED = 3,
    SOUND_UPDATING = 4,     // usable samples, a newer version is coming
    SOUND_CUSTOM = 5,       // from the custom folder; never updated
    SOUND_UNUSABLE = 99,
};

struct voro_sound_effect {
    unsigned char* samples;  // owned; 16-bit samples in the machine's order
    long size;               // bytes in samples
    int channels;            // 0 until loaded
    char key[SOUND_KEY_MAX + 1];
    int state;
    int version;  // requested when the last download started
    voro_sound_effect* next;
};

struct sound_version {
    char filename[SOUND_KEY_MAX + 1];
    int version;
    sound_version* next;
};

// A "sound" tag's payload, parsed.
struct sound_request {
    char name[SOUND_NAME_MAX + 1];
    int version;
    int preload;
};

// Decodes an open file, which it closes in every case: 1 with the samples
// (new[], zeroed past what decoded) and their byte count for mono 44100 Hz
// Vorbis of acceptable length; 0 for anything else.
int decode_sound_file(FILE* f, unsigned char** samples, long* size);

// 0 for a payload that asks for nothing: no name, or a name with "../".
int parse_sound_payload(const char* text, sound_request* out);

class voro_soundpack {
public:
    static voro_soundpack* Instance();

    void parse_audio_tag(const char* text);
    voro_sound_effect* get_sound_data(const char* name, int version);
    voro_sound_effect* find_or_create_sound_effect(const char* key);
    int load_from_file(voro_sound_effect* effect, const char* relative_path);
    int check_sound_version(const char* key, int version);
    void update_sound_version(const char* key, int version);
    void update_sound_version_unlocked(const char* key, int version);
    static void download_callback_function(voro_sound_effect* effect, int result);

    void load_version_info();
    static void save_version_info();
    // The version file's records from an open file, added to the list.
    void read_version_info(FILE* f);
    void write_version_info(FILE* f);

    // The recorded version of a key, 0 when there is none.
    int recorded_version(const char* key);
    // An effect's state and version, read under the lock (-1 when unknown).
    int effect_state(const char* key);
    // Forgets every effect and record (tests); the sample memory is kept,
    // since a playout may still read it.
    void reset();

    voro_sound_effect* effects;
    sound_version* versions;
    wxMutex mutex;

private:
    voro_soundpack();
    static voro_soundpack* instance;

    struct retired_samples {
        unsigned char* samples;
        retired_samples* next;
    };
    // Replaced sample memory, kept until exit for the playouts still on it.
    retired_samples* retired;
    voro_sound_effect* unlinked;  // effects forgotten by reset()
    void retire(unsigned char* samples);
    voro_sound_effect* find_unlocked(const char* key);
    int check_sound_version_unlocked(const char* key, int version);
    // The state machine of get_sound_data, under the lock; 1 when a
    // download must start.
    int choose(voro_sound_effect* effect, int version, int* playable);
    int start_download_unlocked(voro_sound_effect* effect, int version, int state);
};

#endif
