/*
 * Pad calls that read no device: install_pads does nothing, and poll_pads only counts its calls.
 */
#include "fake_pads.h"
#include "pad_driver.h"

int pad_polls;

void install_pads() {}
void poll_pads() { pad_polls++; }
