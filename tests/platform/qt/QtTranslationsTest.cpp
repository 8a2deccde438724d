// Qt's own dialogs speak Russian once the program installed Qt's Russian translations.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include "platform/qt/QtTranslations.h"

TEST(QtTranslations, StandardButtonsOfTheDialogsSpeakRussian) {
    QTranslator* russian = InstallRussianQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(russian, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
    // The box is made after the translator is installed, because its buttons take their texts when
    // they are created.
    QMessageBox box(QMessageBox::Question, "", "",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Нет");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
    // The translator acts on the whole application, so it is removed and deleted here, or later
    // tests would see Russian texts. The new box proves that English is back.
    QCoreApplication::removeTranslator(russian);
    delete russian;
    QMessageBox english(QMessageBox::Question, "", "", QMessageBox::Yes);
    EXPECT_EQ(english.button(QMessageBox::Yes)->text(), "&Yes");
}
