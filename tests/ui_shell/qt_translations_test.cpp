/*
 * Puts Qt's translation catalogue into the running application, then builds a save dialog and
 * compares its labels and buttons with the Simplified Chinese wording.
 */
#include "ui/shell/qt_translations.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

using namespace tolvane;

namespace {

// The search is recursive, so buttons nested inside the dialog's button box count too; texts keep
// their & mnemonic marks.
QStringList buttonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

} // namespace

// Qt's own file dialog speaks the interface's language, whatever the locale the tests run in.
TEST(QtTranslations, QtsOwnFileDialogIsSimplifiedChinese)
{
    // Comes before the dialog is built, since its widgets look up their texts during construction.
    QTranslator* translator = QtTranslations::install(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "no qtbase catalogue in " << QtTranslations::folder().toStdString();

    QFileDialog dialog(nullptr, QStringLiteral("导出配置"));
    // A native dialog would have no QLabel or QPushButton children to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("查找范围："));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(), QStringLiteral("文件类型："));
    EXPECT_TRUE(buttonTexts(dialog).contains(QStringLiteral("保存(&S)")))
        << buttonTexts(dialog).join(u' ').toStdString();
    EXPECT_TRUE(buttonTexts(dialog).contains(QStringLiteral("取消"))) << buttonTexts(dialog).join(u' ').toStdString();

    // The application outlives this test, so later ones must not inherit the translator.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
