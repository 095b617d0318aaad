/*
 * Looks up the mixer's functions at run time and hands them out as one table of pointers. Loading
 * and renaming both go through a single process-wide LibraryTable, which is given bindMixer to
 * fill the table.
 */
#include "platform/audio/MixerLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace platform::detail {

namespace {

// The && chain stops at the first lookup that fails, so later pointers stay unset and the table is
// usable only when this returns true. With a library older than 2.6, the chain ends at Mix_LoadWAV
// and Mix_LoadMUS is not tried.
bool bindMixer(SharedLibrary& library, MixerLibrary& t, std::string* error) {
    // Mix_MusicDuration and Mix_LoadWAV as a function came with 2.6.
    return library.bind(t.init, "Mix_Init", error) && library.bind(t.quit, "Mix_Quit", error) &&
           library.bind(t.openAudio, "Mix_OpenAudio", error) &&
           library.bind(t.closeAudio, "Mix_CloseAudio", error) &&
           library.bind(t.querySpec, "Mix_QuerySpec", error) &&
           library.bind(t.allocateChannels, "Mix_AllocateChannels", error) &&
           library.bind(t.reserveChannels, "Mix_ReserveChannels", error) &&
           library.bind(t.volume, "Mix_Volume", error) &&
           library.bind(t.volumeMusic, "Mix_VolumeMusic", error) &&
           library.bind(t.channelFinished, "Mix_ChannelFinished", error) &&
           library.bind(t.hookMusicFinished, "Mix_HookMusicFinished", error) &&
           library.bind(t.setPostMix, "Mix_SetPostMix", error) &&
           library.bind(t.loadWav, "Mix_LoadWAV", error) && library.bind(t.loadMus, "Mix_LoadMUS", error) &&
           library.bind(t.freeChunk, "Mix_FreeChunk", error) &&
           library.bind(t.freeMusic, "Mix_FreeMusic", error) &&
           library.bind(t.musicDuration, "Mix_MusicDuration", error) &&
           library.bind(t.playChannel, "Mix_PlayChannel", error) &&
           library.bind(t.playMusic, "Mix_PlayMusic", error) &&
           library.bind(t.haltChannel, "Mix_HaltChannel", error) &&
           library.bind(t.haltMusic, "Mix_HaltMusic", error);
}

// The static local is built once even when several threads make the first call together, which
// matters because loading may run on any thread.
LibraryTable<MixerLibrary>& table() {
    // Never destroyed: the mixer's thread may still call back during exit.
    static auto* t = new LibraryTable<MixerLibrary>("the audio library", {"libSDL2_mixer-2.0.so.0"}, bindMixer);
    return *t;
}

}  // namespace

const MixerLibrary* loadMixerLibrary(std::string* error) {
    return table().load(error);
}

// Names set here stay in force for later loads until an empty list is passed.
void useMixerLibraryNames(std::vector<std::string> names) {
    table().useNames(std::move(names));
}

}  // namespace platform::detail
