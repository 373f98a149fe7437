#pragma once
// Builds the recognizer the settings choose: the cloud client, or the local engine when
// no cloud keys are set. When the choice cannot be set up (no model, missing keys) one
// line says why and the engine returned fails every request, so names read from window
// titles keep working.

#include "codes/cloud/recognition_settings.h"
#include "ocr/ocr_engine.h"

#include <memory>

namespace recognition {

std::unique_ptr<ocr::Engine> createEngine(const RecognitionSettings &settings);
// From the program's settings, the system's credential store and the environment.
std::unique_ptr<ocr::Engine> createConfiguredEngine();

} // namespace recognition
