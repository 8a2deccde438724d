/*
 * Declares a child process held through an owning QProcess pointer, which is null until a start
 * succeeds and again after Terminate.
 */
#pragma once
#include <memory>

#include "platform/ChildProcess.h"

class QProcess;

/// A child process on QProcess.
class QtChildProcess : public ChildProcess {
public:
    QtChildProcess();
    ~QtChildProcess() override;
    bool Start(const std::string& program, const std::vector<std::string>& args,
               int& errorCode) override;
    bool Running() const override;
    void Terminate() override;

private:
    std::unique_ptr<QProcess> process_;
};
