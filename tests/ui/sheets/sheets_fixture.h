#pragma once

// The real controller on a temporary store with answered questions (the prompts fixture),
// the sheets' clock pinned to the controller's, and helpers that reach the open sheet,
// type into it and save screenshots.

#include "hostile_names.h"
#include "test_away_fixture.h"

#include "foundation/theme.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

class SheetsTest : public PromptsControllerTest {
  protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        AppDateField::setClock([this] { return clock; });
    }
    void TearDown() override {
        AppDateField::setClock({});
        PromptsControllerTest::TearDown();
    }

    // The open panel's sheet of type T (none when the slot is empty or holds another sheet).
    template <class T>
    T* sheetIn(const QPointer<PromptPanel>& slot) {
        if (!slot || !slot->isVisible()) return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<T*>(slot->contentView());
    }

    // Replaces a field's text as typed keys.
    static void type(SheetField* field, const QString& text) {
        QLineEdit* e = field->lineEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(e, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }

    // Replaces a field's text as pasted.
    static void paste(SheetField* field, const QString& text) { HostileNames::paste(field->lineEdit(), text); }

    static void key(QWidget* w, Qt::Key k) {
        QTest::keyClick(w, k);
        QCoreApplication::processEvents();
    }

    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    // Saves the panel's content in dark and light as <name>-dark.png and <name>-light.png.
    static void shoot(QWidget* view, const QString& name) {
        const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/sheets");
        QDir().mkpath(dir);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (bool dark : {true, false}) {
            Theme::ScopedAppearance look(dark);
            QCoreApplication::processEvents();
            view->grab().save(dir + QLatin1Char('/') + name +
                              (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        }
    }
};
