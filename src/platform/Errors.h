#pragma once

#include <QString>

#include <exception>
#include <string>

// The error kinds the program raises. Each carries its message text; callers catch a kind
// where they can do something about it and let the rest travel.
class LorebookError : public std::exception {
public:
    explicit LorebookError(QString message = {})
        : mMessage(std::move(message)), mUtf8(mMessage.toStdString()) {}

    const QString& message() const noexcept { return mMessage; }
    const char* what() const noexcept override { return mUtf8.c_str(); }

private:
    QString mMessage;
    std::string mUtf8;
};

#define LOREBOOK_ERROR_KIND(Kind)                                                                  \
    class Kind : public LorebookError {                                                            \
    public:                                                                                        \
        using LorebookError::LorebookError;                                                        \
    };

LOREBOOK_ERROR_KIND(InvalidArgumentError)
LOREBOOK_ERROR_KIND(IOError)
LOREBOOK_ERROR_KIND(KeyNotFoundError)
LOREBOOK_ERROR_KIND(OutOfBoundsError)
LOREBOOK_ERROR_KIND(DatabaseError)
LOREBOOK_ERROR_KIND(NetworkError)
LOREBOOK_ERROR_KIND(RuntimeError)

#undef LOREBOOK_ERROR_KIND
