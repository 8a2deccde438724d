#pragma once
// Scripts for modal dialogs: a step waits for the next modal dialog of its class, acts on it
// and usually ends it. A step that opens a further dialog schedules that dialog's step first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

/// Runs `step` on the next modal dialog of class T once it is the active modal widget (polled
/// from the event loop; a few hundred tries at most, then the test fails).
template <class T>
void OnModal(std::function<void(T*)> step, int tries = 500) {
    QTimer::singleShot(0, [step = std::move(step), tries] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0) {
                OnModal<T>(step, tries - 1);
            } else {
                ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    other->reject();
            }
            return;
        }
        step(dialog);
    });
}

/// Ends the next modal dialog of class T with "Ok" or "Отменить".
template <class T>
void CloseModal(bool ok) {
    OnModal<T>([ok](T* d) { ok ? d->accept() : d->reject(); });
}
