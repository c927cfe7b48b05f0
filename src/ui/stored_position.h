#pragma once

class QWidget;

namespace orvel {

// A dialog's screen position in its own section ("Left", "Top") of the
// settings file named by IniFileName(). Each opens and closes the file.
void LoadStoredPosition(QWidget& form, const char* section);
void SaveStoredPosition(const QWidget& form, const char* section);

} // namespace orvel
