# The audio layer: clips synthesised in code, audio sources on the game clock, OpenAL Soft output.
list(APPEND PLATFORM_SOURCES
    audio/audio.cpp
    audio/audio_clip.cpp
    audio/audio_source.cpp
    audio/clip_library.cpp
    audio/music.cpp
    audio/openal_backend.cpp
    audio/wav_file.cpp
)
list(APPEND PLATFORM_LIBS PkgConfig::OPENAL)
