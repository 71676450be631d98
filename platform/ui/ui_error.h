// The error a UI component passes to its caller: the five values of the
// platform's error information (number, source, description, help file and
// help context).  Components throw it; automation entry points catch it.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace kv::ui {

class UiError : public std::exception {
public:
    UiError(int32_t number, QString source, QString description, QString helpFile = {},
            int32_t helpContext = 0)
        : number_(number), source_(std::move(source)), description_(std::move(description)),
          helpFile_(std::move(helpFile)), helpContext_(helpContext),
          what_(description_.toStdString()) {}

    int32_t number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }
    const QString& helpFile() const { return helpFile_; }
    int32_t helpContext() const { return helpContext_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t number_;
    QString source_;
    QString description_;
    QString helpFile_;
    int32_t helpContext_;
    std::string what_;
};

}  // namespace kv::ui
