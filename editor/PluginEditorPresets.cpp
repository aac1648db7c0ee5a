#include "editor/PluginEditor.h"

// The preset browser is not wired yet: the top bar's "<", ">" and display already call these.
void PivraAudioProcessorEditor::stepPreset (int) {}
void PivraAudioProcessorEditor::togglePresetMenu() {}
void PivraAudioProcessorEditor::dismissPresetMenu() {}
