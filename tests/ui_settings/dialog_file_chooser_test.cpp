// The real save and open panels, answered with keys as a user would.
#include "support/qt_printers.h"
#include "ui/settings/settings_seams.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tolvane;

namespace {

// The order matters: the tests expect a panel to open with the first entry selected, even though
// the second one matches any file.
const QStringList filters{QStringLiteral("澄·境配置文件 (*.tolvane)"), QStringLiteral("所有文件 (*)")};

// What the panel showed when it opened.
struct Shown {
    QStringList nameFilters;
    QString chosenFilter;
    QString fileName;
    QString folder;
};

// Runs `answer` on the file dialog once it is shown modally, after moving it to `folder` when one is given;
// the panel's own loop keeps the timer going.
void whenShown(Shown& shown, std::function<void(QFileDialog&, QLineEdit&)> answer,
               std::optional<QDir> folder = std::nullopt)
{
    // The chooser call blocks until its panel closes, so whenShown has to come before it, and this
    // timer does its work during that call. It has no parent and frees itself on the tick that
    // finds a dialog.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // `folder` and `answer` are copied because whenShown returns long before the tick. `shown` is
    // held by reference, so the caller's variable must live until the panel has closed.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, &shown, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Until a file dialog is the active modal widget a tick does nothing, and the next one
        // looks again 10 ms later.
        if (!dialog)
            return;
        poll->deleteLater();
        // The wait further down runs events, so a timer still going could answer the same panel a
        // second time.
        poll->stop();
        // A panel the answer left open fails the test instead of hanging it.
        QTimer::singleShot(5000, dialog, [dialog] {
            ADD_FAILURE() << "the panel stayed open";
            // Rejecting ends the panel's loop, so the blocked chooser call returns and the test
            // goes on. The dialog is the context object, which drops this shot if the dialog is
            // destroyed first.
            dialog->reject();
        });
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A failed ASSERT leaves just this lambda. The panel then stays up until the five-second
        // shot closes it.
        ASSERT_NE(name, nullptr);
        // Taken before the move to `folder`, so Shown::folder tells where the panel opened by
        // itself and not where the test sent it.
        shown = {dialog->nameFilters(), dialog->selectedNameFilter(), name->text(),
                 dialog->directory().canonicalPath()};
        // The panel reads a folder in the background; a name typed before it has (faster than a person
        // types) is not taken.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        if (folder) {
            // The spy has to exist before setDirectory, or a load that finishes early would go
            // unseen and the wait would time out.
            QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
            dialog->setDirectory(*folder);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant>& args) {
                    // The model can report other folders too, such as the one the panel opened in,
                    // so the wait ends on the requested path alone.
                    return args.at(0).toString() == folder->path();
                });
            }));
        }
        answer(*dialog, *name);
    });
    poll->start();
}

// Clears the proposed name first, so the typed text replaces it instead of being added to it. The
// final Return accepts the dialog, which lets the blocked chooser call return.
void type(QLineEdit& edit, const QString& text)
{
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

} // namespace

// The typed name has no extension while the *.tolvane filter is selected. The result must be
// exactly <folder>/backup, with no suffix added.
TEST(DialogFileChooser, TheSavePanelProposesTheNameAndKeepsATypedOneAsTyped)
{
    QTemporaryDir folder;
    DialogFileChooser chooser;
    Shown shown;
    whenShown(
        shown, [](QFileDialog&, QLineEdit& name) { type(name, QStringLiteral("backup")); }, QDir(folder.path()));
    const std::optional<QString> path =
        chooser.saveFile(nullptr, QStringLiteral("导出配置"), QStringLiteral("澄境-20260504-0708.tolvane"), filters);
    EXPECT_EQ(shown.nameFilters, filters);
    EXPECT_EQ(shown.chosenFilter, filters[0]);
    EXPECT_EQ(shown.fileName, QStringLiteral("澄境-20260504-0708.tolvane"));
    EXPECT_EQ(path, std::optional<QString>(QDir(folder.path()).filePath(QStringLiteral("backup"))));
}

TEST(DialogFileChooser, TheOpenPanelTakesAFileOfAnyType)
{
    QTemporaryDir folder;
    // The files must exist, since an open panel does not accept the name of a missing one. Picking
    // old.json while the *.tolvane filter is selected shows that the filter does not limit what
    // can be typed.
    for (const char* name : {"a.tolvane", "old.json"}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DialogFileChooser chooser;
    Shown shown;
    whenShown(
        shown, [](QFileDialog&, QLineEdit& name) { type(name, QStringLiteral("old.json")); }, QDir(folder.path()));
    const std::optional<QString> path = chooser.openFile(nullptr, QStringLiteral("导入配置"), filters);
    EXPECT_EQ(shown.nameFilters, filters);
    EXPECT_EQ(shown.chosenFilter, filters[0]);
    EXPECT_EQ(path, std::optional<QString>(QDir(folder.path()).filePath(QStringLiteral("old.json"))));
}

TEST(DialogFileChooser, CancellingEitherPanelGivesNothing)
{
    DialogFileChooser chooser;
    Shown shown;
    const auto escape = [](QFileDialog& dialog, QLineEdit&) { QTest::keyClick(&dialog, Qt::Key_Escape); };
    whenShown(shown, escape);
    EXPECT_EQ(chooser.saveFile(nullptr, QStringLiteral("导出配置"), QStringLiteral("a.tolvane"), filters),
              std::nullopt);
    // Each whenShown call serves one panel, so it is set up again before the second chooser call.
    whenShown(shown, escape);
    EXPECT_EQ(chooser.openFile(nullptr, QStringLiteral("导入配置"), filters), std::nullopt);
}

// One chooser serves three panels in turn. The first opens in the home folder and is cancelled,
// the second opens there again and saves into `elsewhere`, and the third, an open panel, starts in
// `elsewhere`, so saving and opening share the remembered folder.
TEST(DialogFileChooser, ThePanelsOpenInTheHomeFolderThenWhereTheLastFileWas)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    // The one ASSERT stands before this change and the later checks are EXPECTs, so a failing
    // check still reaches the line that puts HOME back.
    qputenv("HOME", home.path().toLocal8Bit());
    DialogFileChooser chooser;
    const auto escape = [](QFileDialog& dialog, QLineEdit&) { QTest::keyClick(&dialog, Qt::Key_Escape); };

    Shown cancelled;
    whenShown(cancelled, escape);
    EXPECT_EQ(chooser.openFile(nullptr, QStringLiteral("导入配置"), filters), std::nullopt);
    Shown exported;
    whenShown(
        exported, [](QFileDialog&, QLineEdit& name) { type(name, QStringLiteral("backup")); }, QDir(elsewhere.path()));
    EXPECT_TRUE(chooser.saveFile(nullptr, QStringLiteral("导出配置"), QStringLiteral("a.tolvane"), filters));
    Shown imported;
    whenShown(imported, escape);
    EXPECT_EQ(chooser.openFile(nullptr, QStringLiteral("导入配置"), filters), std::nullopt);
    qputenv("HOME", savedHome);

    // Shown::folder is a canonical path, so the expected folders are made canonical too; a
    // temporary directory reached through a symbolic link would otherwise compare unequal.
    const QString homeFolder = QDir(home.path()).canonicalPath();
    EXPECT_EQ(cancelled.folder, homeFolder);
    EXPECT_EQ(exported.folder, homeFolder); // a cancelled panel leaves the start where it was
    EXPECT_EQ(imported.folder, QDir(elsewhere.path()).canonicalPath());
}
