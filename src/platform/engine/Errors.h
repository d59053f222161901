#pragma once
// Errors the engine reports. Windows tell them apart by kind and turn them into their own
// messages; the text is Hungarian so that it can be shown as it is where a window shows
// "the engine's error text".

#include <QString>
#include <stdexcept>

namespace engine {

enum class ErrorKind {
    Locked,          // a row or the file is locked by another user or window
    CannotSave,      // the write could not be completed (busy file, read-only file, ...)
    FieldTooSmall,   // a text longer than its column
    NoCurrentRecord, // BOF/EOF or a deleted row
    NotFound,        // no such file, table or field
    Syntax,          // a statement the engine cannot run
    Io,              // the file cannot be opened or read
    Other
};

class DbError : public std::runtime_error {
public:
    DbError(ErrorKind kind, const QString& message, bool lasting = false)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message), lasting_(lasting) {}
    ErrorKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    bool isLock() const { return kind_ == ErrorKind::Locked || kind_ == ErrorKind::CannotSave; }
    // A refusal that trying again cannot lift (a read-only file or folder, a full disk, a value
    // the column cannot take): the message says the reason, never "try again".
    bool lasting() const { return lasting_; }

private:
    ErrorKind kind_;
    QString message_;
    bool lasting_ = false;
};

} // namespace engine
