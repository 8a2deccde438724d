#pragma once
// Message boxes shown with Qt.

#include "platform/MessageService.h"

class QWidget;

class QtMessageService : public MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);
    ~QtMessageService() override;
    int Show(const std::string& text, const std::string& caption, MsgKind kind,
             unsigned buttons) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};
