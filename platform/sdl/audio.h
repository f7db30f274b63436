// Audio side of the SDL backend: the mixer, the sound handles and the device.
#pragma once

// Opens the audio device (the dummy driver when headless, and as a fallback
// when no real device opens). Sounds load and play through the mixer even
// when no device could be opened. 0, or -1 when no device opened.
int AudioInit(bool headless);
// Stops the device and frees every sound.
void AudioShutdown();
