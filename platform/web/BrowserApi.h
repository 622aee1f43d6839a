#pragma once

#include <cstdint>

// The page's side of the web back end, written in JavaScript (browser.js, linked as a JS library).
extern "C" {

// Mounts the save folder on IndexedDB, reads it in and loads the font files named one per line in `fontPaths`,
// then calls breakstack_begin(storageOk) from the page's event loop.
void bs_boot(const char* fontPaths);
// Writes the save folder's changes to IndexedDB in one transaction; a sync asked for while one runs follows it.
void bs_storage_sync();
// 1 while a write to IndexedDB is running or waiting.
int bs_storage_pending();
// Shows `text` to the player in the page's banner for a few seconds.
void bs_notice(const char* text);
void bs_vibrate(int milliseconds);
// Copies the page address's parameter `name` into `out` (NUL-terminated, cut to `capacity`) and returns its
// length in bytes, or -1 when the address has no such parameter.
int bs_page_parameter(const char* name, char* out, int capacity);

// Draws a text described by `spec` (JSON) into the page's text canvas; writes its width and height to `size`.
void bs_text_draw(const char* spec, int* size);
// Copies the last drawn text as RGBA rows from the bottom up into `out` (width x height x 4 bytes).
void bs_text_read(std::uint8_t* out);

// 1 when the page has a Web Audio context. Its output runs through the game's limiter: each block of the mix is
// handed to breakstack_audio_mix_buffer / breakstack_audio_limit (app/web/WebMain.cpp) before it is heard.
int bs_audio_open();
// The context's sample rate.
int bs_audio_rate();
// 1 once the context runs (after the first touch, click or key).
int bs_audio_unlocked();
// Interleaved float samples of a clip, kept by the page under `clip`.
void bs_audio_clip(int clip, const float* samples, int frames, int channels, int rate);
// Starts `clip` as `voice` at `offset` seconds into it, once or, with `loop`, over and over; nothing while the
// context is not running yet.
void bs_audio_play(int voice, int clip, double offset, float volume, float pitch, int loop);
void bs_audio_stop(int voice);
void bs_audio_voice(int voice, float volume, float pitch);
// The master gain: the listener volume times the mix's headroom.
void bs_audio_volume(float volume);
void bs_audio_pause(int paused);
}
