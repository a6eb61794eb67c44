#pragma once

#include <QDir>
#include <QTemporaryDir>

// Makes a fresh temporary folder the working folder for its lifetime, so code that works on
// folders below "." (sizing plans, settings, job folders) runs in isolation.
class TemporaryWorkingFolder {
public:
    TemporaryWorkingFolder() : previous_(QDir::currentPath())
    {
        entered_ = folder_.isValid() && QDir::setCurrent(folder_.path());
    }
    ~TemporaryWorkingFolder() { QDir::setCurrent(previous_); }

    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    bool isValid() const { return entered_; }
    QString path() const { return folder_.path(); }

private:
    QString previous_;
    QTemporaryDir folder_;
    bool entered_ = false;
};
