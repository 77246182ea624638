/*
 * Checks the app's modal dialogs at three levels. QtModalDialogs is driven through real Qt file
 * dialogs, which openFilePicker() finds among the top-level widgets, and their results arrive
 * through futures once a dialog is accepted or rejected. FakeModalDialogs is then checked by
 * itself, for handing out prepared answers and recording calls. Last, the kit's confirmation and
 * date pickers run with that double placed in the container, which shows both what they ask the
 * service and how they treat its answers.
 */
#include "app/kit/kit_dialog.h"
#include "app/modal_dialogs.h"
#include "support/fake_modal_dialogs.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

/// The file dialog the real pickers opened, once it shows.
QFileDialog* openFilePicker()
{
    QFileDialog* found = nullptr;
    // Goes through the top-level windows by type, object name and visibility. The visibility test
    // matters because a dialog that has been answered may still exist for a while. Gives null
    // while none is showing, which is what the callers poll on.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget);
            dialog && dialog->objectName() == u"file-picker" && dialog->isVisible()) {
            found = dialog;
        }
    }
    return found;
}

} // namespace

// The tests share one temporary folder, which init() fills again before each of them; they pick
// files from it but do not change it.
class TestModalDialogs final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Without a usable folder the files below could not be written, so the test stops here.
        QVERIFY(m_folder.isValid());
        writeFile(m_folder.filePath(QStringLiteral("a.png")), "png");
        writeFile(m_folder.filePath(QStringLiteral("b.jpg")), "jpg");
        writeFile(m_folder.filePath(QStringLiteral("notes.txt")), "txt");
        // mkpath() also succeeds when the folder already exists, as it does from the second test
        // on.
        QDir(m_folder.path()).mkpath(QStringLiteral("export"));
        // Qt's own dialogs, not the desktop's, so that the test can drive them.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void singleFilePickerOffersTheTypeAndGivesThePath()
    {
        QtModalDialogs dialogs;
        QFuture<std::optional<QString>> picked =
            dialogs.pickFile(QStringLiteral("Choose an icon image"),
                             {QStringLiteral("Images"), {QStringLiteral("png"), QStringLiteral("jpg")}});
        // The call must return while the question is still open. Were it to block, the test could
        // never get to answer the dialog.
        QVERIFY(!picked.isFinished());
        // Runs the event loop until the dialog appears, so the lookup on the next line cannot give
        // null.
        QTRY_VERIFY(openFilePicker());
        QFileDialog* dialog = openFilePicker();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose an icon image"));
        // The filter's name and its endings are joined into Qt's form: Images with png and jpg
        // becomes "Images (*.png *.jpg)".
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.png *.jpg)")});
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // The folder is set first, so that the file is selected in the folder that contains it.
        dialog->setDirectory(m_folder.path());
        dialog->selectFile(m_folder.filePath(QStringLiteral("b.jpg")));
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs and checks the selection.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(picked.isFinished());
        QCOMPARE(picked.result(), std::optional(m_folder.filePath(QStringLiteral("b.jpg"))));
    }

    // The three pickers run one after another, each finished before the next opens, because
    // openFilePicker() expects one visible dialog at a time.
    void cancelledPickersGiveNothing()
    {
        QtModalDialogs dialogs;
        QFuture<std::optional<QString>> file = dialogs.pickFile(QStringLiteral("File"), {});
        QTRY_VERIFY(openFilePicker());
        openFilePicker()->reject();
        QTRY_VERIFY(file.isFinished());
        // Cancelling still finishes the future, with an empty optional. A caller waiting for it is
        // not left hanging.
        QCOMPARE(file.result(), std::nullopt);

        QFuture<QStringList> files = dialogs.pickFiles(QStringLiteral("Files"), {});
        QTRY_VERIFY(openFilePicker());
        QCOMPARE(openFilePicker()->fileMode(), QFileDialog::ExistingFiles);
        openFilePicker()->reject();
        QTRY_VERIFY(files.isFinished());
        // With several files there is no optional: cancelling gives an empty list.
        QCOMPARE(files.result(), QStringList());

        QFuture<std::optional<QString>> folder = dialogs.pickFolder(QStringLiteral("Folder"));
        QTRY_VERIFY(openFilePicker());
        // Closed like a window this time, instead of rejected; both have to count as cancelling.
        openFilePicker()->close();
        QTRY_VERIFY(folder.isFinished());
        QCOMPARE(folder.result(), std::nullopt);
    }

    void folderPickerGivesTheFolder()
    {
        QtModalDialogs dialogs;
        QFuture<std::optional<QString>> folder = dialogs.pickFolder(QStringLiteral("Choose export folder"));
        QTRY_VERIFY(openFilePicker());
        QFileDialog* dialog = openFilePicker();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose export folder"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // Keeps files out of the list, as only a folder can be chosen here.
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        const QString target = m_folder.filePath(QStringLiteral("export"));
        // The dialog is both moved into the folder and told to select it, so accepting gives the
        // folder itself and not its parent.
        dialog->setDirectory(target);
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(folder.isFinished());
        QCOMPARE(folder.result(), std::optional(target));
    }

    void multipleFilesPickerGivesEveryChosenFile()
    {
        QtModalDialogs dialogs;
        QFuture<QStringList> files =
            dialogs.pickFiles(QStringLiteral("Import images"),
                              {QStringLiteral("Images"), {QStringLiteral("png"), QStringLiteral("jpg")}});
        QTRY_VERIFY(openFilePicker());
        QFileDialog* dialog = openFilePicker();
        dialog->setDirectory(m_folder.path());
        // Several names go into the dialog's name field in quotes with a space between them. They
        // are relative to the folder set just before.
        dialog->selectFile(QStringLiteral("\"a.png\" \"b.jpg\""));
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(files.isFinished());
        QStringList result = files.result();
        // The order in which the dialog returns the files is not part of what is tested, so the
        // list is sorted to match the expected a.png, b.jpg.
        result.sort();
        QCOMPARE(result,
                 (QStringList{m_folder.filePath(QStringLiteral("a.png")), m_folder.filePath(QStringLiteral("b.jpg"))}));
    }

    void doubleAnswersInOrderAndRecordsTheCalls()
    {
        // Answers are prepared before the calls and used up by them. File, files and folder
        // answers do not mix, although they are all set up front.
        FakeModalDialogs dialogs;
        dialogs.answerFile(QStringLiteral("/tmp/icon.png"));
        dialogs.answerFiles({QStringLiteral("/tmp/1.jpg"), QStringLiteral("/tmp/2.jpg")});
        dialogs.answerFolder(QStringLiteral("/tmp/out"));
        const FileTypeFilter images{QStringLiteral("Images"), {QStringLiteral("png")}};
        QCOMPARE(await(dialogs.pickFile(QStringLiteral("Icon"), images)),
                 std::optional(QStringLiteral("/tmp/icon.png")));
        // The one file answer was used by the call before, so this one behaves like a cancelled
        // picker.
        QCOMPARE(await(dialogs.pickFile(QStringLiteral("Icon"), images)), std::nullopt);
        QCOMPARE(await(dialogs.pickFiles(QStringLiteral("Images"), images)),
                 (QStringList{QStringLiteral("/tmp/1.jpg"), QStringLiteral("/tmp/2.jpg")}));
        QCOMPARE(await(dialogs.pickFolder(QStringLiteral("Export"))), std::optional(QStringLiteral("/tmp/out")));
        QCOMPARE(await(dialogs.pickFolder(QStringLiteral("Export"))), std::nullopt);
        // Two calls for a file, one for several files and two for a folder make five. Calls that
        // found no answer are recorded too.
        QCOMPARE(dialogs.pickerCalls().size(), 5);
        QCOMPARE(dialogs.pickerCalls().at(0).filter, images);
        // The record runs across all kinds of picker in the order of the calls, so index 3 is the
        // first folder call, after the three for files.
        QCOMPARE(dialogs.pickerCalls().at(3).title, QStringLiteral("Export"));
    }

    // The empty optional stands for a dialog that goes away without either button being chosen. It
    // must count as a no, as a cancelled one does.
    void confirmationGoesThroughTheDialogService_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirmed") << std::optional<bool>(true) << true;
        QTest::newRow("cancelled") << std::optional<bool>(false) << false;
        QTest::newRow("dismissed") << std::optional<bool>() << false;
    }

    void confirmationGoesThroughTheDialogService()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, expected);
        TestEnvironment env;
        auto dialogs = std::make_shared<FakeModalDialogs>();
        // The double has to be in the container before the dialog is asked for, because the
        // service is looked up there.
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        // For the dismissed row no answer is prepared, so the double has none to give and the
        // result must come out as false.
        if (answer) {
            dialogs->answerConfirmation(*answer);
        }
        QWidget screen;
        const bool confirmed =
            await(showKitConfirmationDialog(env.container(), &screen, QStringLiteral("Permanently empty trash?"),
                                            QStringLiteral("This permanently deletes 2 entries."),
                                            QStringLiteral("Empty trash"), QStringLiteral("Cancel")));
        QCOMPARE(confirmed, expected);
        // The texts must arrive in the order title, message, confirming button, cancelling button.
        // Swapped button texts would fail here even if the answer were right.
        QCOMPARE(dialogs->confirmationRequests(),
                 (QList<KitConfirmationRequest>{{QStringLiteral("Permanently empty trash?"),
                                                 QStringLiteral("This permanently deletes 2 entries."),
                                                 QStringLiteral("Empty trash"), QStringLiteral("Cancel")}}));
    }

    // The titles are not passed in by the test, so each row names the ones expected for its
    // language.
    void datePickersGoThroughTheDialogServiceTitledInTheLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("dayTitle");
        QTest::addColumn<QString>("rangeTitle");
        QTest::newRow("en") << QLocale(QLocale::English) << QStringLiteral("Choose date")
                            << QStringLiteral("Choose range");
        QTest::newRow("zh") << QLocale(QLocale::Chinese, QLocale::China) << QStringLiteral("选择日期")
                            << QStringLiteral("选择范围");
    }

    void datePickersGoThroughTheDialogServiceTitledInTheLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, dayTitle);
        QFETCH(QString, rangeTitle);
        TestEnvironment env;
        auto dialogs = std::make_shared<FakeModalDialogs>();
        env.container().overrideWithValue<ModalDialogs>(modalDialogsProvider, dialogs);
        QWidget screen;
        // The pickers get no language of their own; the titles have to follow the locale of the
        // widget they are opened for. It must be set before they are called.
        screen.setLocale(locale);
        const DatePickerBounds bounds{QDate(2015, 1, 1), QDate(2026, 12, 31)};
        const std::pair range(QDate(2025, 3, 4), QDate(2025, 3, 10));

        // The answers lie within the bounds but differ from the starting values passed in, so a
        // picker that merely returned its starting value would fail.
        dialogs->answerDay(QDate(2025, 5, 3));
        dialogs->answerRange(std::pair(QDate(2025, 5, 3), QDate(2025, 5, 5)));
        QCOMPARE(await(showKitDayPicker(env.container(), &screen, QDate(2025, 3, 10), bounds)),
                 std::optional(QDate(2025, 5, 3)));
        QCOMPARE(await(showKitRangePicker(env.container(), &screen, range, bounds)),
                 std::optional(std::pair(QDate(2025, 5, 3), QDate(2025, 5, 5))));
        // Nothing left to answer: both cancel.
        QCOMPARE(await(showKitDayPicker(env.container(), &screen, QDate(2025, 3, 10), bounds)), std::nullopt);
        QCOMPARE(await(showKitRangePicker(env.container(), &screen, range, bounds)), std::nullopt);

        const QList<FakeModalDialogs::DatePickerCall> calls = dialogs->datePickerCalls();
        // Two answered and two cancelled calls, all recorded.
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.at(0).kind, FakeModalDialogs::DatePickerCall::Kind::day);
        QCOMPARE(calls.at(0).title, dayTitle);
        // A day picker has a single starting day, which the record keeps in the first half of the
        // pair; for a range both halves are compared.
        QCOMPARE(calls.at(0).initial.first, QDate(2025, 3, 10));
        QCOMPARE(calls.at(0).bounds, bounds);
        QCOMPARE(calls.at(1).kind, FakeModalDialogs::DatePickerCall::Kind::range);
        QCOMPARE(calls.at(1).title, rangeTitle);
        QCOMPARE(calls.at(1).initial, range);
        QCOMPARE(calls.at(1).bounds, bounds);
    }

private:
    // Lives as long as the test object, and its folder is removed from disk when it is destroyed.
    QTemporaryDir m_folder;
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below it.
QTEST_MAIN(TestModalDialogs)
#include "tst_modal_dialogs.moc"
