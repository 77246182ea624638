// Types into the editor's text as a user does, on an entry of 15,000 characters, and prints
// what its undo history holds on to (the growth of the heap while the page stays open):
//   editor_undo_keystrokes_300_bytes   300 characters typed in the middle of the text
//   editor_undo_caret_moves_200_bytes  200 caret moves with the arrow keys
// Goal: under 1 MB each. Runs offscreen unless a platform is set.

#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "core/storage/storage_worker.h"
#include "features/diary/presentation/pages/editor_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThreadPool>

#include <cstdio>
#include <malloc.h>

namespace {

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

void settle(ProviderContainer& container)
{
    for (int round = 0; round < 3; ++round) {
        container.read(storageWorkerProvider)->drain();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void press(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir documents;
    ProviderContainer container;
    container.overrideWithValue<DocumentsFolder>(documentsFolderProvider,
                                                 std::make_shared<FixedDocumentsFolder>(documents.path()));
    QWidget window;
    auto* page = new EditorPage(container, std::nullopt, QString(), &window);
    window.resize(1280, 820);
    window.show();
    settle(container);

    QString text;
    while (text.size() < 15000) {
        text += QStringLiteral("It rained on the way home, and I felt surprisingly calm. ");
    }
    text.truncate(15000);
    QPlainTextEdit* content = page->contentField();
    content->setPlainText(text);
    content->setFocus();
    QTextCursor cursor = content->textCursor();
    cursor.setPosition(7500);
    content->setTextCursor(cursor);
    settle(container);

    qint64 before = heapInUse();
    for (int i = 0; i < 300; ++i) {
        press(content, Qt::Key_A, QStringLiteral("a"));
    }
    settle(container);
    const qint64 keystrokes = heapInUse() - before;

    before = heapInUse();
    for (int i = 0; i < 200; ++i) {
        press(content, i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right);
    }
    settle(container);
    const qint64 caretMoves = heapInUse() - before;

    std::printf("editor_undo_keystrokes_300_bytes: %lld\n", static_cast<long long>(keystrokes));
    std::printf("editor_undo_caret_moves_200_bytes: %lld\n", static_cast<long long>(caretMoves));
    std::printf("editor_undo_history_states: %d\n", page->state().history(EditorField::content).size());
    return 0;
}
