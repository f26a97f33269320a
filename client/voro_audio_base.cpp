/*
 * Adds up the playing sources into one output frame and retires those that have ended. The audio
 * side unlinks a finished source and pushes it on the delete list; the GUI side empties that list
 * each time a source is added. Both lists are chained through the same next field, so a source can
 * be on only one of them at a time.
 */
#include "voro_audio_base.h"

namespace {

const int SAMPLE_MAX = 32767;
// The negative limit is -32767 too, so the two clip symmetrically.
const int SAMPLE_MIN = -32767;

inline short clip(int sum) {
    return short(sum > SAMPLE_MAX ? SAMPLE_MAX : (sum < SAMPLE_MIN ? SAMPLE_MIN : sum));
}

}  // namespace

voro_audio_object* voro_audio_object::global_audio_play_list = nullptr;
voro_audio_object* voro_audio_object::global_audio_delete_list = nullptr;
std::atomic<int> voro_audio_object::global_audio_enabled{0};
std::atomic<int> voro_audio_object::global_audio_starting{0};
std::mutex voro_audio_object::play_mutex;
std::mutex voro_audio_object::delete_mutex;

void voro_audio_object::fetch_channel_data(short* left, short* right) {
    int left_sum = 0;
    int right_sum = 0;
    {
        std::lock_guard<std::mutex> play(play_mutex);
        // link is the address of the pointer that leads to the current source, so the head and a
        // middle entry are unlinked the same way.
        voro_audio_object** link = &global_audio_play_list;
        while (voro_audio_object* source = *link) {
            short l = 0;
            short r = 0;
            int more = source->fetch_data(&l, &r);
            // Added even when more is 0, since a source may deliver its last sample with that
            // result.
            left_sum += l;
            right_sum += r;
            if (more) {
                link = &source->next;
                continue;
            }
            *link = source->next;
            std::lock_guard<std::mutex> finished(delete_mutex);
            // This overwrites next, so the source must already be out of the play list.
            source->next = global_audio_delete_list;
            global_audio_delete_list = source;
        }
    }
    *left = clip(left_sum);
    *right = clip(right_sum);
}

void voro_audio_object::add_global(voro_audio_object* source) {
    {
        std::lock_guard<std::mutex> play(play_mutex);
        source->next = global_audio_play_list;
        global_audio_play_list = source;
    }
    // Frees what has finished so far; while the output is off this includes the source just added.
    clear_queues();
}

// The lists are taken under their locks and freed after, so the audio
// thread never waits for a destructor.
void voro_audio_object::clear_queues() {
    voro_audio_object* stopped = nullptr;
    if (!global_audio_enabled) {
        std::lock_guard<std::mutex> play(play_mutex);
        stopped = global_audio_play_list;
        global_audio_play_list = nullptr;
    }
    clear_queue(&stopped);
    voro_audio_object* finished = nullptr;
    {
        std::lock_guard<std::mutex> lock(delete_mutex);
        finished = global_audio_delete_list;
        global_audio_delete_list = nullptr;
    }
    clear_queue(&finished);
}

void voro_audio_object::clear_queue(voro_audio_object** list) {
    while (voro_audio_object* source = *list) {
        *list = source->next;
        delete source;
    }
}
