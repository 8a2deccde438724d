#pragma once
// The zone editors of the impedance hodograph as a user fills them: a polygon entered segment
// by segment in the polyline dialog.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "oscillograph/ui/FormCoord.h"
#include "oscillograph/ui/FormPolyLine.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

/// Types `text` into an edit and leaves it, as a user does.
inline void TypeInto(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    emit edit->editingFinished();
}

/// Adds straight segments from corner to corner [ohm] in the polyline dialog, each through its
/// segment dialog (the first one also takes the start point); `check` sees each filled segment
/// dialog before it is confirmed (segments counted from 1).
inline void AddSegments(TFormPolyLine& p, const std::vector<std::array<double, 2>>& corners,
                        const std::function<void(TFormCoord&, size_t)>& check = {}) {
    for (size_t k = 1; k < corners.size(); ++k) {
        OnModal<TFormCoord>([&corners, k, check](TFormCoord* s) {
            if (k == 1) {
                TypeInto(s->edR[0], std::to_string(corners[0][0]));
                TypeInto(s->edX[0], std::to_string(corners[0][1]));
            }
            TypeInto(s->edR[1], std::to_string(corners[k][0]));
            TypeInto(s->edX[1], std::to_string(corners[k][1]));
            if (check) check(*s, k);
            s->accept();
        });
        p.btAddClick();
    }
}
