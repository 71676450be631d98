// The error a UI component passes to its caller: the five values of the
// platform's error information (number, source, description, help file and
// help context).  Inside the UI layer a thrown UiError plays the part of the
// pending error; automation entry points catch it, and the template's error
// handlers read it and pass on a new one with a composed description.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace kv::ui {

struct ErrorInfo {
    int32_t number = 0;
    QString source;
    QString description;
    QString helpFile;
    int32_t helpContext = 0;

    bool operator==(const ErrorInfo&) const = default;
};

class UiError : public std::exception {
public:
    explicit UiError(ErrorInfo info) : info_(std::move(info)), what_(info_.description.toStdString()) {}
    UiError(int32_t number, QString source, QString description, QString helpFile = {}, int32_t helpContext = 0)
        : UiError(ErrorInfo{number, std::move(source), std::move(description), std::move(helpFile), helpContext}) {}

    const ErrorInfo& info() const { return info_; }
    int32_t number() const { return info_.number; }
    const QString& source() const { return info_.source; }
    const QString& description() const { return info_.description; }
    const QString& helpFile() const { return info_.helpFile; }
    int32_t helpContext() const { return info_.helpContext; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    ErrorInfo info_;
    std::string what_;
};

}  // namespace kv::ui
