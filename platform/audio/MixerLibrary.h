#pragma once
// SDL_mixer, opened at run time rather than bound at launch: it pulls in a dozen libraries of
// its own (a MIDI synthesiser with GLib, JACK, module and Opus decoders...) that every start
// would otherwise bind before main(), and that would sit in the scope the GL driver's symbols
// are looked up in when the window opens.

#include <SDL_mixer.h>

#include <string>
#include <vector>

namespace platform::detail {

struct MixerLibrary {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_ReserveChannels) reserveChannels = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_ChannelFinished) channelFinished = nullptr;
    decltype(&::Mix_HookMusicFinished) hookMusicFinished = nullptr;
    decltype(&::Mix_SetPostMix) setPostMix = nullptr;
    decltype(&::Mix_LoadWAV) loadWav = nullptr;
    decltype(&::Mix_LoadMUS) loadMus = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_MusicDuration) musicDuration = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
};

// Opens the mixer and looks up every function the audio layer calls; blocks, and may run on
// any thread. Loads once: later calls return the same table. Null, with `error` saying what is
// missing, when it cannot be loaded (a later call tries again).
const MixerLibrary* loadMixerLibrary(std::string* error);

// The file names tried, in order; an empty list restores the system's (tests: a library that
// is not there). Forgets the table loaded before, so the next load opens these.
void useMixerLibraryNames(std::vector<std::string> names);

}  // namespace platform::detail
