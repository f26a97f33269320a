/*
 * Turns the server's sound requests into playback, fetching sound files that are not there yet.
 * parse_audio_tag() parses a request and asks get_sound_data() for the cached effect, which comes
 * from a custom file, the pack's file or a download; choose() moves it through its states and the
 * download's callback reports back. One mutex guards the lists of effects, versions and retired
 * samples, and functions ending in _unlocked expect the caller to hold it. Replaced samples and
 * dropped effects go onto lists instead of being deleted, because playouts and downloads may still
 * point to them.
 */
#include "voro_soundpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <tremor/ivorbisfile.h>

#include "settings.h"
#include "tvconfig.h"
#include "util.h"
#include "voro_audio.h"
#include "voro_download.h"
#include "voro_xml.h"

namespace {

const int SOUND_RATE = 44100;
const int DECODE_BLOCK = 4096;
const char* const XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
const char* const VERSION_COMMENT[] = {
    "\tThis file contains version info for offical Morvane sound effects.\n",
    "\tTo create a custom sound pack, create a folder named 'custom' in the\n",
    "\t'soundpack' folder and place your .ogg files directly in the 'custom'\n",
    "\tfolder.\n",
};
const char* const TEMP_SUFFIX = ".tmp";

// A carriage return is not counted as blank.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The configuration directory + "/" + relative; 0 without a directory or
// when the path would be cut.
int config_file_path(const char* relative, Buffer& path) {
    path.clear();
    if (!global_config_directory_path || !relative)
        return 0;
    path.append(global_config_directory_path);
    path.append('/');
    path.append(relative);
    // A Buffer that could not take everything is shorter than the sum of its parts, which is how a
    // cut path is noticed.
    return size_t(path.length()) == strlen(global_config_directory_path) + 1 + strlen(relative);
}

// A regular file opened for reading, or null. A FIFO, device or folder
// under the name is never opened for reading (a FIFO would block the GUI
// thread until a writer came): null with *special set, so the caller can
// tell it from a missing or unreadable file.
FILE* open_regular_file(const char* path, int* special) {
    *special = 0;
    struct stat st;
    if (stat(path, &st) != 0)
        return nullptr;
    *special = !S_ISREG(st.st_mode);
    if (*special)
        return nullptr;
    // Non-blocking and checked again, should a FIFO take the name meanwhile.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Checks the file actually opened, since the name may have changed hands after stat().
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *special = 1;
        return nullptr;
    }
    // O_NONBLOCK was needed only for the open; later reads through stdio should behave as usual.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f)
        close(fd);
    return f;
}

// Every key is cut to the same length before it is stored, so a long name still finds its own
// entry when the lookup is cut the same way.
void copy_key(char* out, const char* text) { safe_strcpy(out, text, SOUND_KEY_MAX + 1); }

// The part of a name after its last '/'.
const char* base_name(const char* name) {
    const char* slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

void make_key(Buffer& key, const char* folder, const char* name, char* out) {
    // No separator is put in between: the folder constant has to end with its own.
    key.clear();
    key.append(folder);
    key.append(name);
    key.append(settings::SOUND_FILE_SUFFIX);
    copy_key(out, key.c_str());
}

}  // namespace

// Refused before decoding: not a regular file, too big, not Vorbis, any
// link of another format, or too long.
int decode_sound_file(FILE* f, unsigned char** samples, long* size) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > SOUND_FILE_MAX) {
        fclose(f);
        return 0;
    }
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        fclose(f);  // a failed open leaves the file to us
        return 0;
    }
    int ok = 1;
    // An Ogg file can chain several streams, each with its own format, so every link is checked
    // and not just the first.
    long links = ov_streams(&vf);
    for (long i = 0; i < links && ok; i++) {
        vorbis_info* info = ov_info(&vf, int(i));
        ok = info && info->channels == 1 && info->rate == SOUND_RATE;
    }
    ogg_int64_t frames = ov_pcm_total(&vf, -1);
    // Samples are 16-bit mono, two bytes a frame: 44100 frames, one second, make 88200 bytes. A
    // negative total means the length could not be found.
    if (!ok || links < 1 || frames < 0 || frames * 2 >= SOUND_DECODED_LIMIT) {
        ov_clear(&vf);
        return 0;
    }
    long bytes = long(frames) * 2;
    // Zeroed: a file that decodes short leaves silence, not old memory.
    unsigned char* buffer = new unsigned char[bytes > 0 ? bytes : 1]();
    long filled = 0;
    char block[DECODE_BLOCK];
    int bitstream = 0;
    while (filled < bytes) {
        long n = ov_read(&vf, block, DECODE_BLOCK, &bitstream);
        // 0 is the end of the data and a negative value an error; either way what was decoded so
        // far is kept.
        if (n <= 0)
            break;
        // Keeps the copy inside the buffer should the decoder yield more than the total promised.
        long take = n < bytes - filled ? n : bytes - filled;
        memcpy(buffer + filled, block, size_t(take));
        filled += take;
    }
    ov_clear(&vf);
    *samples = buffer;
    *size = filled;
    return 1;
}

// ---------------------------------------------------------------------------
// The "sound" payload

int parse_sound_payload(const char* text, sound_request* out) {
    // Defaults come first, so `out` has a name, version and preload flag even when 0 is returned.
    // "door 3 preload" gives name "door", version 3, preload 1.
    out->name[0] = 0;
    out->version = 1;
    out->preload = 0;
    if (!text)
        return 0;
    while (is_blank(*text))
        text++;
    int n = 0;
    while (text[n] && !is_blank(text[n]) && n < SOUND_NAME_MAX) {
        out->name[n] = text[n];
        n++;
    }
    out->name[n] = 0;
    // The name becomes part of a path, and "../" would lead out of the sound folder.
    if (n == 0 || strstr(out->name, "../"))
        return 0;
    const char* word = next_arg(text);
    if (!word)
        return 1;
    // A second word that is no number leaves the version at 1.
    int version = 1;
    if (is_int(word, &version))
        out->version = version;
    for (word = next_arg(word); word; word = next_arg(word)) {
        // wordcmp() is true on a match, the reverse of strcmp().
        if (wordcmp(word, "preload"))
            out->preload = 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The sound pack

voro_soundpack* voro_soundpack::instance = nullptr;

voro_soundpack* voro_soundpack::Instance() {
    if (!instance)
        instance = new voro_soundpack;
    return instance;
}

// `instance` is still null while this runs, so nothing called from here may use Instance(): it
// would build a second object.
voro_soundpack::voro_soundpack() : effects(nullptr), versions(nullptr), retired(nullptr), unlinked(nullptr) { load_version_info(); }

void voro_soundpack::parse_audio_tag(const char* text) {
    static sound_request request;  // GUI thread only; too big for the stack
    if (!parse_sound_payload(text, &request))
        return;
    // Called for a preload as well, since this is the step that loads the file or starts its
    // download.
    voro_sound_effect* effect = get_sound_data(request.name, request.version);
    if (request.preload || !effect)
        return;
    const unsigned char* samples;
    long size;
    int channels;
    {
        // The three values are read together so that size and samples belong to the same buffer.
        // The pointer stays valid after the lock is released because a replaced buffer is retired,
        // not deleted.
        wxMutexLocker lock(mutex);
        samples = effect->samples;
        size = effect->size;
        channels = effect->channels;
    }
    // The mixer owns the playout from here on.
    if (channels == 1)
        new voro_audio_playout_mono_memory(samples, size);
    else if (channels == 2)
        new voro_audio_playout_stereo_memory(samples, size);
}

voro_sound_effect* voro_soundpack::find_unlocked(const char* key) {
    for (voro_sound_effect* e = effects; e; e = e->next) {
        if (strcmp(e->key, key) == 0)
            return e;
    }
    return nullptr;
}

voro_sound_effect* voro_soundpack::find_or_create_sound_effect(const char* key) {
    char cut[SOUND_KEY_MAX + 1];
    copy_key(cut, key);
    // Search and insertion share one lock, so a key cannot be added twice. The returned pointer
    // outlives the lock, as reset() only unlinks effects.
    wxMutexLocker lock(mutex);
    voro_sound_effect* effect = find_unlocked(cut);
    if (effect)
        return effect;
    effect = new voro_sound_effect();
    copy_key(effect->key, cut);
    effect->state = SOUND_NEW;
    effect->next = effects;
    effects = effect;
    return effect;
}

voro_sound_effect* voro_soundpack::get_sound_data(const char* name, int version) {
    if (!name)
        return nullptr;
    Buffer key_text;
    char key[SOUND_KEY_MAX + 1];
    make_key(key_text, settings::SOUNDPACK_FOLDER, name, key);
    voro_sound_effect* effect = find_or_create_sound_effect(key);
    int playable = 0;
    int start;
    {
        wxMutexLocker lock(mutex);
        if (effect->state == SOUND_NEW) {
            // Only the last part of the name counts in the custom folder: "doors/creak" is looked
            // up there as "creak".
            char custom[SOUND_KEY_MAX + 1];
            make_key(key_text, settings::SOUNDPACK_CUSTOM_FOLDER, base_name(name), custom);
            load_from_file(effect, custom);
            // A custom file that is missing or will not decode puts the state back to new, so that
            // choose() goes on to the pack's own file.
            effect->state = effect->state == SOUND_LOADED ? SOUND_CUSTOM : SOUND_NEW;
        }
        // A custom sound is returned before choose(), so it is never compared with a version or
        // replaced by a download.
        if (effect->state == SOUND_CUSTOM)
            return effect;
        // choose() sets the downloading state before the lock is released, so a second request for
        // the sound does not start another download.
        start = choose(effect, version, &playable);
    }
    // Outside the lock: the downloader takes its own.
    if (start)
        voro_download::download(effect->key, [](void* e, int result) {
            download_callback_function(static_cast<voro_sound_effect*>(e), result);
        }, effect);
    // The request that starts a first download gets null and stays silent; the sound can play on a
    // later one.
    return playable ? effect : nullptr;
}

int voro_soundpack::start_download_unlocked(voro_sound_effect* effect, int version, int state) {
    // The version is kept in the effect for the callback, which records it when the download
    // succeeds. The result is always 1, so choose() can return it as its own "start a download"
    // answer.
    effect->state = state;
    effect->version = version;
    return 1;
}

// One case per state; `playable` says whether the effect is returned.
int voro_soundpack::choose(voro_sound_effect* effect, int version, int* playable) {
    int outdated = check_sound_version_unlocked(effect->key, version);
    if (!outdated)
        update_sound_version_unlocked(effect->key, version);
    switch (effect->state) {
    case SOUND_NEW:
        // A result of 1 means something is there under the name, not that it decoded; a bad file
        // is thus not downloaded again at this point.
        if (load_from_file(effect, effect->key)) {
            *playable = 1;
            return 0;
        }
        return start_download_unlocked(effect, version, SOUND_DOWNLOADING);
    case SOUND_DOWNLOADING:
        return 0;
    // The callback only marks the file as arrived; decoding waits for the next request. If the
    // file has gone since, it is fetched again.
    case SOUND_DOWNLOADED:
        if (!load_from_file(effect, effect->key))
            return start_download_unlocked(effect, version, SOUND_DOWNLOADING);
        *playable = 1;
        // An outdated sound is still handed out while its newer version is on the way.
        return outdated ? start_download_unlocked(effect, version, SOUND_UPDATING) : 0;
    default:
        *playable = effect->state != SOUND_UNUSABLE;
        // An update already under way is not started twice. An unusable effect does get here, so
        // another version can replace a bad file.
        if (outdated && effect->state != SOUND_UPDATING)
            return start_download_unlocked(effect, version, SOUND_UPDATING);
        return 0;
    }
}

// Takes the mutex itself, so it must not run on a thread that already holds it. The effect pointer
// is still good after reset(), which keeps unlinked effects.
void voro_soundpack::download_callback_function(voro_sound_effect* effect, int result) {
    voro_soundpack* self = Instance();
    wxMutexLocker lock(self->mutex);
    if (result == 0) {
        effect->state = SOUND_DOWNLOADED;
        self->update_sound_version_unlocked(effect->key, effect->version);
    } else {
        effect->state = SOUND_UNUSABLE;
    }
}

// Decoding runs with the lock held by the caller (get_sound_data).
int voro_soundpack::load_from_file(voro_sound_effect* effect, const char* relative_path) {
    Buffer path;
    if (!config_file_path(relative_path, path))
        return 0;
    int special;
    FILE* f = open_regular_file(path.c_str(), &special);
    if (!f) {
        // Something other than a file under the name is there, but
        // unusable like a bad file: silent, and not downloaded over.
        if (special)
            effect->state = SOUND_UNUSABLE;
        return special;
    }
    unsigned char* samples = nullptr;
    long size = 0;
    if (!decode_sound_file(f, &samples, &size)) {
        effect->state = SOUND_UNUSABLE;
        return 1;
    }
    // Done only after the new file has decoded, so a bad file leaves the old samples in place. The
    // old buffer may still be playing, hence retired and not deleted.
    retire(effect->samples);
    effect->samples = samples;
    effect->size = size;
    // decode_sound_file() accepts mono only.
    effect->channels = 1;
    effect->state = SOUND_LOADED;
    return 1;
}

// The caller must hold the mutex. A null pointer, as on an effect's first load, adds nothing to
// the list.
void voro_soundpack::retire(unsigned char* samples) {
    if (!samples)
        return;
    retired = new retired_samples{samples, retired};
}

// ---------------------------------------------------------------------------
// Versions

int voro_soundpack::check_sound_version(const char* key, int version) {
    wxMutexLocker lock(mutex);
    return check_sound_version_unlocked(key, version);
}

// Versions of 1000 and up mark files that are never updated.
int voro_soundpack::check_sound_version_unlocked(const char* key, int version) {
    for (sound_version* v = versions; v; v = v->next) {
        if (strcmp(v->filename, key) == 0)
            return v->version != version && v->version < 1000;
    }
    // A sound with no record counts as up to date, so a file already in the pack is used as it is.
    return 0;
}

void voro_soundpack::update_sound_version(const char* key, int version) {
    wxMutexLocker lock(mutex);
    update_sound_version_unlocked(key, version);
}

void voro_soundpack::update_sound_version_unlocked(const char* key, int version) {
    char cut[SOUND_KEY_MAX + 1];
    copy_key(cut, key);
    for (sound_version* v = versions; v; v = v->next) {
        if (strcmp(v->filename, cut) == 0) {
            v->version = version;
            return;
        }
    }
    // The key is not in the list yet: add it at the head.
    sound_version* record = new sound_version();
    copy_key(record->filename, cut);
    record->version = version;
    record->next = versions;
    versions = record;
}

int voro_soundpack::recorded_version(const char* key) {
    wxMutexLocker lock(mutex);
    for (sound_version* v = versions; v; v = v->next) {
        if (strcmp(v->filename, key) == 0)
            return v->version;
    }
    return 0;
}

int voro_soundpack::effect_state(const char* key) {
    wxMutexLocker lock(mutex);
    voro_sound_effect* e = find_unlocked(key);
    // -1 tells a key without an effect from one in any state.
    return e ? e->state : -1;
}

void voro_soundpack::load_version_info() {
    Buffer path;
    // The constant's first character is skipped, because config_file_path() puts in the '/'
    // itself. Without the file the list simply starts empty.
    if (!config_file_path(settings::SOUND_VERSION_FILE + 1, path))
        return;
    int special;
    FILE* f = open_regular_file(path.c_str(), &special);
    if (!f)
        return;
    read_version_info(f);
    fclose(f);
}

void voro_soundpack::read_version_info(FILE* f) {
    static char first_line[SOUND_VERSION_LINE_MAX + 1];  // GUI thread only
    // The first line is read past and not used; the tag reader starts at the second.
    fget_line(f, first_line, sizeof first_line);
    voro_xml_reader reader(f);
    char tag[100];
    while (reader.read_tag(tag, sizeof tag)) {
        // Other top-level tags, such as the "comment" that write_version_info() puts first, are
        // skipped with their contents.
        if (!wordcmp(tag, "version_info")) {
            reader.skip_data();
            continue;
        }
        // Read with room for an entity per character, then cut: a name
        // written with escapes must come back whole.
        char filename[SOUND_KEY_MAX * 5 + 1] = "";
        int version = 0;
        while (reader.read_tag(tag, sizeof tag)) {
            if (wordcmp(tag, "filename"))
                reader.read_data(filename, sizeof filename);
            else if (wordcmp(tag, "version"))
                reader.read_data(&version);
            else
                reader.skip_data();
        }
        // A record without a name or with version 0 is dropped.
        if (!filename[0] || version == 0)
            continue;
        wxMutexLocker lock(mutex);
        // Added at the head without looking for the same name, so if a name comes twice, lookups
        // find the later record.
        sound_version* record = new sound_version();
        copy_key(record->filename, filename);
        record->version = version;
        record->next = versions;
        versions = record;
    }
}

void voro_soundpack::write_version_info(FILE* f) {
    fputs(XML_DECLARATION, f);
    fputs("\n\n", f);
    voro_xml_writer writer(f);
    writer.start_tag("comment", 1);
    for (const char* line : VERSION_COMMENT)
        fputs(line, f);
    writer.end_tag(1);
    writer.print_blank_line();
    // Held until the whole list is written, so records cannot change midway. The caller must not
    // hold the mutex already.
    wxMutexLocker lock(mutex);
    for (sound_version* v = versions; v; v = v->next) {
        writer.start_tag("version_info", 1);
        writer.start_tag("filename", 0);
        writer.write_string(v->filename);
        writer.end_tag(0);
        writer.write_single_field("version", v->version);
        writer.end_tag(1);
    }
}

// Written under a temporary name and renamed over the old file, so a full
// disk or a crash mid-write never loses the recorded versions.
void voro_soundpack::save_version_info() {
    Buffer path;
    Buffer temp;
    if (!config_file_path(settings::SOUND_VERSION_FILE + 1, path))
        return;
    temp.append(path.c_str());
    temp.append(TEMP_SUFFIX);
    // A cut temporary name could be that of another file, so nothing is written then.
    if (size_t(temp.length()) != strlen(path.c_str()) + strlen(TEMP_SUFFIX))
        return;
    // A fresh file: a FIFO left under the name would block the GUI thread.
    unlink(temp.c_str());
    // O_EXCL makes the open fail if something took the name again after unlink().
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return;
    }
    Instance()->write_version_info(f);
    // ferror() remembers earlier failed writes, so single calls need no check. fclose() stands
    // first in the next line so that it runs even when `ok` is already 0.
    int ok = !ferror(f) && fflush(f) == 0;
    ok = fclose(f) == 0 && ok;
    // rename() replaces the old file in one step; if anything failed, the old file stays and only
    // the temporary one is removed.
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
        unlink(temp.c_str());
}

void voro_soundpack::reset() {
    wxMutexLocker lock(mutex);
    // Effects may still be in a download's hands: they are only unlinked.
    while (voro_sound_effect* e = effects) {
        effects = e->next;
        // A playout may still be reading these samples, so they are retired and the effect lets go
        // of them.
        retire(e->samples);
        e->samples = nullptr;
        e->next = unlinked;
        unlinked = e;
    }
    while (sound_version* v = versions) {
        versions = v->next;
        // Records can be deleted outright: lookups give out only numbers, never pointers to them.
        delete v;
    }
}
