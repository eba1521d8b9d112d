#pragma once

// The two settings of the copies made at start-up, kept in QSettings.
namespace startupcopysettings {

inline constexpr int kMinimumKept = 1;
inline constexpr int kMaximumKept = 1000;

// backup/onStart, on unless turned off.
bool enabled();
void setEnabled(bool on);
// backup/keepOnStart, 30 unless set, always within 1-1000.
int kept();
void setKept(int count);

} // namespace startupcopysettings
