// The kind chooser and the curve editors under the offscreen platform: what they show, typed
// parameters with their checks, "Ok" into the caller's curve, "Отменить" leaving it alone.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/relays/ui/FormCharacteristicCurve.h"
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"
#include "testsys/testwin/DataGraph.h"

namespace {

// Drives the kind chooser and each curve editor as real modal dialogs. A test first queues a
// script with OnModal and then calls the Execute function, which returns only once the script has
// closed the dialog, so the order cannot be swapped. Inside the script the helpers type into
// edits, read them back and press a button; after it the test compares the returned code and the
// caller's curve. Cancel must leave that curve as it was, while Ok must write the edits into the
// same object.
constexpr TColor kCurveColor = 0x0000FF;  // red

/// Types a text into an edit (key by key where the test library can: Latin letters) and
/// presses Enter.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // With the old text selected, the first key replaces it; otherwise "13.5" would be added to
    // the "0.14000" already there.
    edit->selectAll();
    bool latin = true;
    // One character outside ASCII sends the whole text through setText: "I> " is typed by key,
    // "Ступень 2" is set at once.
    for (QChar c : text) latin = latin && c.unicode() < 128;
    // The read-only test guards both branches, because setText would change even a read-only edit.
    // Such an edit gets only the Return below.
    if (latin && !edit->isReadOnly())
        QTest::keyClicks(edit, text);
    else if (!edit->isReadOnly())
        edit->setText(text);
    // Return ends the edit, which is when the dialog checks and reformats the value, so callers
    // can compare the text straight after Type.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Matches the caption exactly and gives null when no button has it, so callers check the result
// first.
QPushButton* Button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Returns void because ASSERT_NE needs it. A failed assertion leaves only this helper, not the
// script that called it.
void ClickOk(QWidget* w) {
    QPushButton* ok = Button(w, "Ok");
    ASSERT_NE(ok, nullptr);
    ok->click();
}

void ClickCancel(QWidget* w) {
    QPushButton* cancel = Button(w, QString::fromUtf8("Отменить"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
}

// Joins the texts with single spaces so that one comparison covers both the values and their
// order.
QString Texts(const std::vector<QLineEdit*>& edits) {
    QStringList l;
    for (auto* e : edits) l << e->text();
    return l.join(' ');
}

}  // namespace

TEST(KindChooser, ChecksTheGivenKindAndReturnsTheChosenOne) {
    TFormTypHIT form(hkMRZS2);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Характеристика токового реле"));
    EXPECT_TRUE(form.Button(hkMRZS2)->isChecked());
    EXPECT_EQ(form.Button(hkExtraInverse)->text(), QString::fromUtf8("IEC Extremely Inverse"));
    EXPECT_EQ(form.Button(hkMRZS05M)->text(), QString::fromUtf8("РТ-80 (МРЗС-05М)"));
    EXPECT_EQ(form.findChildren<QRadioButton*>().size(), 11);
    // No button stands for kind 3, and the chooser then falls back to hkIT.
    TFormTypHIT noButton(3);
    EXPECT_TRUE(noButton.Button(hkIT)->isChecked());
    GrabToPng(form, "relays_kind_chooser.png");

    THITKind kind = hkDefTime;
    OnModal<TFormTypHIT>([](TFormTypHIT* d) {
        EXPECT_TRUE(d->Button(hkDefTime)->isChecked());
        d->Button(hkMRZS3)->click();
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITKindChooser(kind), mrOk);
    EXPECT_EQ(kind, hkMRZS3);
    OnModal<TFormTypHIT>([](TFormTypHIT* d) {
        d->Button(hkTable)->click();
        ClickCancel(d);
    });
    // The click on hkTable is dropped by Cancel, so kind still holds hkMRZS3 from the run before.
    EXPECT_EQ(ExecuteHITKindChooser(kind), mrCancel);
    EXPECT_EQ(kind, hkMRZS3);
}

TEST(CurveEditors, GeneralInverseTakesTypedParametersOnlyOnOk) {
    ScriptedMessages messages;
    TDataHIT curve("1");
    curve.A = 0.14;
    curve.P = 0.02;
    curve.Q = 1;

    OnModal<TFormHIEEE>([](TFormHIEEE* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Обратная характеристика"));
        ASSERT_EQ(d->ParamEdits.size(), 6u);
        EXPECT_EQ(Texts(d->ParamEdits), "0.14000 0.00000 0.02000 1.00000 0.00000 0.00000");
        ASSERT_GT(d->pnPreview->Series().Points.size(), 900u);  // from 1000 s to 20 multiples
        const double before = d->pnPreview->Series().Points.back().Y;
        Type(d->ParamEdits[0], "13.5");  // A
        Type(d->ParamEdits[2], "1");     // P: now the very inverse curve
        EXPECT_EQ(d->ParamEdits[0]->text(), "13.50000");
        // At 20 multiples with P = 1 and Q = 1 the time is 13.5 / (20 - 1), about 0.71; the first
        // constants gave about 2.27 there.
        EXPECT_NEAR(d->pnPreview->Series().Points.back().Y, 13.5 / 19, 0.01);
        EXPECT_NE(d->pnPreview->Series().Points.back().Y, before);
        Type(d->ParamEdits[3], "abc");  // Q: no number, the previous value comes back
        // A refused text is replaced by the previous value in short form, "1", whereas an accepted
        // one is shown with five decimals.
        EXPECT_EQ(d->ParamEdits[3]->text(), "1");
        Type(d->edName, "I> ");
        GrabToPng(*d, "relays_inverse_editor.png");
        ClickCancel(d);
    });
    EXPECT_EQ(ExecuteInverseHITDialog(curve, 0, kCurveColor, true), mrCancel);
    EXPECT_EQ(std::make_tuple(curve.Name, curve.A, curve.P),
              std::make_tuple(std::string("1"), 0.14, 0.02));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});

    // The cancelled run left the curve at 0.14 and 0.02, so everything is typed again. The
    // trailing space of the name must survive Ok.
    OnModal<TFormHIEEE>([](TFormHIEEE* d) {
        Type(d->ParamEdits[0], "13.5");
        Type(d->ParamEdits[2], "1");
        Type(d->edName, "I> ");
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteInverseHITDialog(curve, 0, kCurveColor, true), mrOk);
    EXPECT_EQ(std::make_tuple(curve.Name, curve.A, curve.P),
              std::make_tuple(std::string("I> "), 13.5, 1.0));
}

TEST(CurveEditors, PresetKeepsItsClassAndConstants) {
    TDataHVeryInverse curve("2");
    OnModal<TFormHIEEE>([](TFormHIEEE* d) {
        for (auto* e : d->ParamEdits) EXPECT_FALSE(e->isEnabled());
        EXPECT_TRUE(d->edName->isEnabled());
        Type(d->edName, "Ступень 2");
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(curve, 3, kCurveColor), mrOk);
    // Ok must not turn the preset into a general inverse curve: kind and constants stay, only the
    // name changes.
    EXPECT_EQ(curve.GetKind(), hkVeryInverse);
    EXPECT_EQ(curve.Name, "Ступень 2");
    EXPECT_EQ(std::make_tuple(curve.A, curve.P, curve.Q), std::make_tuple(13.5, 1.0, 1.0));
}

TEST(CurveEditors, MRZSEditors) {
    ScriptedMessages messages;
    TDataHMRZS1 m1;
    OnModal<TFormHMRZS12>([](TFormHMRZS12* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Характеристика МРЗС (I)"));
        EXPECT_EQ(Texts(d->ParamEdits), "0.14000 0.02000");
        for (auto* e : d->ParamEdits) EXPECT_TRUE(e->isReadOnly());
        Type(d->ParamEdits[0], "5");  // read-only: nothing is typed
        EXPECT_EQ(d->ParamEdits[0]->text(), "0.14000");
        GrabToPng(*d, "relays_mrzs1_editor.png");
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(m1, 0, kCurveColor), mrOk);
    EXPECT_EQ(m1.A, 0.14);

    // The same dialog class serves both kinds; the curve passed in decides the title and the
    // constants shown.
    TDataHMRZS2 m2;
    OnModal<TFormHMRZS12>([](TFormHMRZS12* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Характеристика МРЗС (II)"));
        EXPECT_EQ(Texts(d->ParamEdits), "13.50000 1.00000");
        ClickCancel(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(m2, 0, kCurveColor), mrCancel);

    TDataHMRZS3 m3("III");
    m3.Slope = 0.2;
    OnModal<TFormHMRZS3>([](TFormHMRZS3* d) {
        Type(d->ParamEdits[0], "-0.5");
        // A number below the minimum is raised to 0 with a message, unlike a text that is no
        // number, which would bring back 0.2.
        EXPECT_EQ(d->ParamEdits[0]->text(), "0.00000");
        EXPECT_EQ(d->pnPreview->Series().Points.back().Y, 1);  // a flat curve now
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(m3, 0, kCurveColor), mrOk);
    EXPECT_EQ(m3.Slope, 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 0.00000"});

    TDataHMRZS05M rt;
    OnModal<TFormHMRZS05M>([](TFormHMRZS05M* d) {
        // This kind offers no parameters to edit, only the name and the preview, so K1 must come
        // through Ok unchanged.
        EXPECT_TRUE(d->ParamEdits.empty());
        EXPECT_NE(d->pnPreview, nullptr);
        EXPECT_FALSE(d->pnPreview->Series().Points.empty());
        Type(d->edName, "РТ-80");
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(rt, 0, kCurveColor), mrOk);
    EXPECT_EQ(rt.Name, "РТ-80");
    EXPECT_EQ(rt.K1, 1.5);
}

TEST(CurveEditors, I2TAndDefiniteTime) {
    TDataHI2T i2t;
    OnModal<TFormHI2T>([](TFormHI2T* d) {
        EXPECT_EQ(d->ParamEdits.size(), 3u);
        // A new curve has zero parameters and so a zero time at every point; the values typed next
        // lift the first point above 1.
        for (const auto& p : d->pnPreview->Series().Points) EXPECT_EQ(p.Y, 0);  // all zero
        Type(d->ParamEdits[0], "10");
        Type(d->ParamEdits[1], "2");
        Type(d->ParamEdits[2], "1");
        EXPECT_GT(d->pnPreview->Series().Points.front().Y, 1);
        GrabToPng(*d, "relays_i2t_editor.png");
        ClickOk(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(i2t, 1, kCurveColor), mrOk);
    EXPECT_EQ(std::make_tuple(i2t.A, i2t.P, i2t.Q), std::make_tuple(10.0, 2.0, 1.0));

    TDataHDeftime def("I");
    OnModal<TFormDEFT>([](TFormDEFT* d) {
        // The definite-time editor has no preview, so the pointer is null and a script must not
        // follow it.
        EXPECT_EQ(d->pnPreview, nullptr);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Независимая характеристика"));
        Type(d->edName, "I>>>");
        ClickCancel(d);
    });
    EXPECT_EQ(ExecuteHITCurveEditor(def, 0, kCurveColor), mrCancel);
    EXPECT_EQ(def.Name, "I");
}
