#pragma once

#include "model/settings/ICMConfig.h"

#include <QByteArray>

// The fixed form in which an ICMConfig is stored as a setting: mode, pot, the two seats,
// ten stacks, ten prizes, rake percent and rake cap. Older blobs end before the rake fields.
constexpr int kICMConfigBlobSize = 104;
constexpr int kICMConfigBlobSizeWithoutRake = 96;
constexpr int kICMConfigBlobEntries = 10;

// The first ten stacks and prizes are written, missing entries as 0.
QByteArray GetBufferFromICMConfig(const ICMConfig& config);

// Zero and negative stacks and prizes are dropped, so the lists close up. A blob of 96
// bytes has no rake fields, which then stay 0. A blob that is short or damaged (a mode
// other than 0..2, seats that are equal or outside the stacks, a number that is not
// finite) reads as ICMConfig::Default().
ICMConfig GetICMConfigFromBuffer(const char* buff, int len);
