// The mixer: every sound source, the list of those playing and the list of
// those waiting to be freed.
#ifndef TOVIC_VORO_AUDIO_BASE_H
#define TOVIC_VORO_AUDIO_BASE_H

#include <atomic>
#include <mutex>

// Base of every sound source. A source is created with new on the GUI
// thread and hands itself to the mixer (add_global) in its constructor; the
// mixer owns it from then on, so its creator must not touch it after new.
class voro_audio_object {
public:
    voro_audio_object() : next(nullptr) {}
    virtual ~voro_audio_object() {}
    voro_audio_object(const voro_audio_object&) = delete;
    voro_audio_object& operator=(const voro_audio_object&) = delete;

    // Writes the next sample of both channels; 1 while more follow, 0 with
    // (or instead of) the last one. Runs on the audio thread: no locking,
    // allocation or I/O of its own.
    virtual int fetch_data(short* left, short* right) = 0;

    voro_audio_object* next;

    // One mixed output frame: the sum of every playing source, clipped.
    // Finished sources move to the delete list; nothing is freed here.
    static void fetch_channel_data(short* left, short* right);
    static void add_global(voro_audio_object* source);
    // Frees the delete list, and the play list too while the output is off.
    // GUI thread only.
    static void clear_queues();
    static void clear_queue(voro_audio_object** list);

    static voro_audio_object* global_audio_play_list;    // newest first
    static voro_audio_object* global_audio_delete_list;  // finished, to be freed
    static std::atomic<int> global_audio_enabled;        // the output is meant to run
    static std::atomic<int> global_audio_starting;       // started, no callback yet
    // Lock order: play_mutex before delete_mutex.
    static std::mutex play_mutex;
    static std::mutex delete_mutex;
};

#endif
