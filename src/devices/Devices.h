#pragma once
// Devices and media: sound devices chosen by name, USB telephony headsets,
// ring tones and other sounds, call recording. Window thread only.
