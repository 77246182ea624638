// Reads the includes of every source file and fails on an edge that goes the wrong way between
// the layers, on a Qt Widgets header below the widget layer, and on modules (a header with its
// source file) that include each other round in a circle.

#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

/// Files under `folder` must not include project headers under any of `forbidden`.
struct LayerRule {
    // A path prefix relative to the source root. The closing slash matters: "core/" does not match
    // a neighbour such as "core_extra/x.h".
    QString folder;
    // Prefixes compared with the include target exactly as it is written, so they too start at the
    // source root and end in a slash.
    QStringList forbidden;
    // Printed in brackets after the offending include, so it should read as the explanation of the
    // rule.
    QString reason;
};

// The table behind the quoted-include check in layeringViolations. The rule folders do not
// overlap, so a file falls under one rule at most. A folder without a rule, such as app/ or
// features/diary/presentation/, may include any project header, and application/ and services/ may
// include each other because neither forbids the other.
const QList<LayerRule>& layerRules()
{
    // Built on the first call and kept for the whole run, which is why a reference to it can be
    // handed out.
    static const QList<LayerRule> rules{
        {QStringLiteral("core/"),
         {QStringLiteral("app/"), QStringLiteral("features/"), QStringLiteral("tools/")},
         QStringLiteral("core knows nothing of diaries or widgets")},
        {QStringLiteral("features/diary/domain/"),
         {QStringLiteral("app/"), QStringLiteral("features/diary/presentation/"),
          QStringLiteral("features/diary/data/"), QStringLiteral("features/diary/application/"),
          QStringLiteral("features/diary/services/")},
         QStringLiteral("the records depend on nothing else of the diary")},
        {QStringLiteral("features/diary/data/"),
         {QStringLiteral("app/"), QStringLiteral("features/diary/presentation/"),
          QStringLiteral("features/diary/application/"), QStringLiteral("features/diary/services/")},
         QStringLiteral("the data layer sits below the state holders and services")},
        {QStringLiteral("features/diary/application/"),
         {QStringLiteral("app/"), QStringLiteral("features/diary/presentation/")},
         QStringLiteral("diary logic does not know the app or its screens")},
        {QStringLiteral("features/diary/services/"),
         {QStringLiteral("app/"), QStringLiteral("features/diary/presentation/")},
         QStringLiteral("diary logic does not know the app or its screens")},
    };
    return rules;
}

/// The folders whose library must not use Qt Widgets.
const QStringList& widgetFreeFolders()
{
    // The same five folders that have a rule in layerRules(). A new folder below the widgets needs
    // an entry in both lists, since the two checks are made separately.
    static const QStringList folders{
        QStringLiteral("core/"), QStringLiteral("features/diary/domain/"), QStringLiteral("features/diary/data/"),
        QStringLiteral("features/diary/application/"), QStringLiteral("features/diary/services/")};
    return folders;
}

// One include line as it stands in the source. The target is not resolved to a file, so every
// later check works on the spelling alone.
struct Include {
    QString file; ///< relative to the source root
    // Counted from 1, as editors do, so that "file:line" in a failure can be jumped to.
    int line = 0;
    // The text between the quotes or angle brackets, without them.
    QString target;
    // True for the "..." form and false for <...>. The layer rules and the module graph look at
    // quoted includes only, the Qt Widgets check at the others.
    bool quoted = true;
};

// Reads each file line by line without running the preprocessor, so an include inside an #if
// branch counts whichever way the condition would go. The result follows the directory iterator,
// whose order is not fixed; callers that need a stable order must sort.
QList<Include> readIncludes(const QString& root)
{
    // Group 1 is the opening delimiter, group 2 the target. Blanks are allowed before and after
    // the hash, so "  #  include" matches, while a line that starts with // does not.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> includes;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // QDir gives forward slashes on every platform, which the prefix comparisons with "core/"
        // and the like depend on.
        const QString relative = QDir(root).relativeFilePath(path);
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            // The line keeps its line ending, which does no harm because the pattern is not
            // anchored at the end.
            const QString text = QString::fromUtf8(file.readLine());
            const QRegularExpressionMatch match = pattern.match(text);
            if (match.hasMatch()) {
                includes.append(Include{relative, number, match.captured(2), match.captured(1) == u"\""});
            }
        }
    }
    return includes;
}

// Asks the installed Qt for its widget classes instead of keeping a list here. Should the set come
// out empty, the planted rows with QLabel and QtWidgets/QWidget fail, so the check cannot go blind
// unnoticed.
QSet<QString> widgetHeaders()
{
    QSet<QString> names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QString& name : folder.entryList(QDir::Files)) {
        // Keeps the class-named headers such as QLabel and drops files with an extension, such as
        // qlabel.h.
        if (name.startsWith(u'Q') && !name.contains(u'.')) {
            names.insert(name);
        }
    }
    return names;
}

// Joins a header and its source file into one node: "app/a.h" and "app/a.cpp" both become "app/a".
// A path without a dot comes back unchanged.
QString moduleOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.left(dot);
}

/// The top folders of the sources ("app/", "core/", ...): a project header is named from one of
/// them, in quotes.
QStringList projectFolders(const QString& root)
{
    // The four fixed names are needed even where the folder does not exist. The planted tests
    // build a small root, often without features/, and "features/diary/..." must still be taken
    // for a project header there.
    QStringList folders{QStringLiteral("app/"), QStringLiteral("core/"), QStringLiteral("features/"),
                        QStringLiteral("tools/")};
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!folders.contains(name + u'/')) {
            folders.append(name + u'/');
        }
    }
    return folders;
}

/// Wrong-way includes, project headers not named from the source root (which would pass the
/// rules below unseen: src/ is on every include path, so <features/...> and "../../app/..."
/// compile), and widget headers below the widget layer, one line each.
QStringList layeringViolations(const QString& root)
{
    QStringList violations;
    const QSet<QString> widgets = widgetHeaders();
    const QStringList folders = projectFolders(root);
    const auto fromProject = [&](const QString& target) {
        return std::any_of(folders.cbegin(), folders.cend(),
                           [&](const QString& folder) { return target.startsWith(folder); });
    };
    // Each include goes through the checks in turn, and the first kind that applies settles it
    // with a continue. The order matters: the layer rules compare prefixes, so they can only judge
    // a target already known to be spelled from the source root.
    for (const Include& include : readIncludes(root)) {
        const QString where = QStringLiteral("%1:%2: ").arg(include.file).arg(include.line);
        // Looking for "./" also finds "../", since the one contains the other. It is tested
        // besides the prefix because "core/./../app/router.h" begins with a project folder and
        // still leads to app/.
        if (include.quoted && (!fromProject(include.target) || include.target.contains(QStringLiteral("./")))) {
            violations.append(where +
                              QStringLiteral("includes \"%1\", a project header not named from the source root (src/)")
                                  .arg(include.target));
            continue;
        }
        if (!include.quoted && fromProject(include.target)) {
            violations.append(where + QStringLiteral("includes <%1>, a project header in angle brackets (name it in "
                                                     "quotes, from the source root)")
                                          .arg(include.target));
            continue;
        }
        // From here a quoted target is named from the root. The continue after the rules keeps it
        // away from the Qt Widgets check, which is for angle brackets.
        if (include.quoted) {
            for (const LayerRule& rule : layerRules()) {
                if (!include.file.startsWith(rule.folder)) {
                    continue;
                }
                for (const QString& forbidden : rule.forbidden) {
                    if (include.target.startsWith(forbidden)) {
                        violations.append(where +
                                          QStringLiteral("includes \"%1\" (%2)").arg(include.target, rule.reason));
                    }
                }
            }
            continue;
        }
        // Reduces the module form to the plain one, so <QtWidgets/QWidget> is looked up as
        // QWidget, just like <QWidget>.
        const QString header = include.target.startsWith(QStringLiteral("QtWidgets/"))
                                   ? include.target.mid(QStringLiteral("QtWidgets/").size())
                                   : include.target;
        // <QtWidgets> pulls in the whole module, so it is named here and counts whatever the
        // folder listing holds.
        if (!widgets.contains(header) && include.target != u"QtWidgets") {
            continue;
        }
        for (const QString& folder : widgetFreeFolders()) {
            if (include.file.startsWith(folder)) {
                violations.append(where + QStringLiteral("includes <%1>, a Qt Widgets header").arg(include.target));
            }
        }
    }
    return violations;
}

/// Groups of modules that reach each other through their includes (strongly connected
/// components of more than one module), each as a sorted, comma-separated line.
QStringList moduleCycles(const QString& root)
{
    // visit() iterates over one of these sets while its recursive calls may add entries through
    // edges[...]. std::map leaves references to its other elements valid when it grows; a
    // container that moves its values would break that loop.
    std::map<QString, std::set<QString>> edges;
    QSet<QString> modules;
    const QList<Include> includes = readIncludes(root);
    // A pass of its own, because the next loop can only tell project modules from other targets
    // once all of them are known. A module with no include at all is missing from the set, but it
    // has no outgoing edge and so cannot be part of a circle.
    for (const Include& include : includes) {
        modules.insert(moduleOf(include.file));
    }
    for (const Include& include : includes) {
        const QString from = moduleOf(include.file);
        const QString to = moduleOf(include.target);
        // Drops a source file's include of its own header, which would be an edge from the module
        // to itself.
        if (include.quoted && from != to && modules.contains(to)) {
            edges[from].insert(to);
        }
    }
    // Tarjan's algorithm.
    std::map<QString, int> index;
    // The smallest visit number a module is known to reach among those still on the stack. Where
    // it equals the module's own number, the module is the first one visited of its group.
    std::map<QString, int> low;
    QStringList stack;
    QSet<QString> onStack;
    int next = 0;
    QStringList cycles;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const QString&)> visit = [&](const QString& module) {
        index[module] = low[module] = next++;
        stack.append(module);
        onStack.insert(module);
        // For the planted circle: a, b and c get the numbers 0, 1 and 2. c finds a on the stack
        // and takes low 0, which passes back through b to a. There low equals index, and all three
        // are popped together.
        for (const QString& target : edges[module]) {
            if (!index.count(target)) {
                visit(target);
                // Must follow the recursive call, which is what settles the target's low value.
                low[module] = std::min(low[module], low[target]);
            } else if (onStack.contains(target)) {
                // A target already visited but off the stack belongs to a finished group and is
                // ignored. In the planted case d includes a after the circle is closed, and so
                // stays out of it.
                low[module] = std::min(low[module], index[target]);
            }
        }
        if (low[module] == index[module]) {
            QStringList component;
            QString member;
            do {
                member = stack.takeLast();
                onStack.remove(member);
                component.append(member);
            } while (member != module);
            // A module in no circle forms a group of its own and is not reported.
            if (component.size() > 1) {
                component.sort();
                cycles.append(component.join(QStringLiteral(", ")));
            }
        }
    };
    // The iteration order of a QSet can change between runs. Sorting fixes where the search starts
    // and so the order of the reported lines.
    QStringList sorted(modules.begin(), modules.end());
    sorted.sort();
    for (const QString& module : sorted) {
        if (!index.count(module)) {
            visit(module);
        }
    }
    return cycles;
}

} // namespace

// Two tests check the real sources; the others run the same two functions on small trees in
// temporary folders, to show that an empty result means no violation and not a check that finds
// nothing.
class TestLayering final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSourcesKeepTheirLayers()
    {
        // The macro has to expand to a string literal, as QStringLiteral works on nothing else.
        const QStringList violations = layeringViolations(QStringLiteral(QUENLOW_SOURCE_DIR));
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
    }

    void noModulesIncludeEachOtherInACircle()
    {
        const QStringList cycles = moduleCycles(QStringLiteral(QUENLOW_SOURCE_DIR));
        QVERIFY2(cycles.isEmpty(), qPrintable(cycles.join(u'\n')));
    }

    void theCheckFindsAPlantedWrongInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("core includes a diary record")
            << QStringLiteral("core/storage/thing.h")
            << QStringLiteral("#include \"features/diary/domain/diary_entry.h\"")
            << QStringLiteral("core/storage/thing.h:2: includes \"features/diary/domain/diary_entry.h\"");
        QTest::newRow("a service includes the app's strings")
            << QStringLiteral("features/diary/services/export.cpp")
            << QStringLiteral("#include \"app/localization/app_strings.h\"")
            << QStringLiteral("features/diary/services/export.cpp:2: includes \"app/localization/app_strings.h\"");
        // The blanks around the hash are deliberate: they exercise the looser part of the include
        // pattern.
        QTest::newRow("a state holder includes a screen")
            << QStringLiteral("features/diary/application/list.cpp")
            << QStringLiteral("  #  include \"features/diary/presentation/pages/home_page.h\"")
            << QStringLiteral("features/diary/application/list.cpp:2: includes \"features/diary/presentation");
        QTest::newRow("the data layer includes a state holder")
            << QStringLiteral("features/diary/data/repo.cpp")
            << QStringLiteral("#include \"features/diary/application/diary_controller.h\"")
            << QStringLiteral("features/diary/data/repo.cpp:2: includes \"features/diary/application/");
        QTest::newRow("core includes a widget")
            << QStringLiteral("core/platform/seam.cpp") << QStringLiteral("#include <QLabel>")
            << QStringLiteral("core/platform/seam.cpp:2: includes <QLabel>");
        QTest::newRow("a service includes a widget by module path")
            << QStringLiteral("features/diary/services/ai.cpp") << QStringLiteral("#include <QtWidgets/QWidget>")
            << QStringLiteral("features/diary/services/ai.cpp:2: includes <QtWidgets/QWidget>");
        // Named so, the wrong-way edges below would not be seen by the rules above.
        QTest::newRow("core includes a screen in angle brackets")
            << QStringLiteral("core/storage/thing.cpp")
            << QStringLiteral("#include <features/diary/presentation/pages/home_page.h>")
            << QStringLiteral("core/storage/thing.cpp:2: includes <features/diary/presentation/pages/home_page.h>, a "
                              "project header in angle brackets");
        QTest::newRow("a service climbs to the app")
            << QStringLiteral("features/diary/services/export.cpp")
            << QStringLiteral("#include \"../../../app/localization/app_strings.h\"")
            << QStringLiteral("features/diary/services/export.cpp:2: includes \"../../../app/localization/"
                              "app_strings.h\", a project header not named from the source root");
        QTest::newRow("a header named from its own folder")
            << QStringLiteral("features/diary/domain/mood.cpp") << QStringLiteral("#include \"diary_entry.h\"")
            << QStringLiteral("features/diary/domain/mood.cpp:2: includes \"diary_entry.h\", a project header not "
                              "named from the source root");
        QTest::newRow("a dot inside a root-relative name")
            << QStringLiteral("core/state/x.cpp") << QStringLiteral("#include \"core/./../app/router.h\"")
            << QStringLiteral("core/state/x.cpp:2: includes \"core/./../app/router.h\"");
    }

    void theCheckFindsAPlantedWrongInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QTemporaryDir root;
        testing::writeFile(QDir(root.path()).filePath(file),
                           (QStringLiteral("#pragma once\n") + line + u'\n').toUtf8());
        // Allowed edges beside it are not reported.
        testing::writeFile(QDir(root.path()).filePath(QStringLiteral("app/page.cpp")),
                           "#include \"features/diary/domain/diary_entry.h\"\n#include <QLabel>\n");
        const QStringList violations = layeringViolations(root.path());
        // Exactly one: the planted include is found, it is not reported twice, and page.cpp adds
        // nothing. A mismatch leaves the test here, before first() could be called on an empty
        // list.
        QCOMPARE(violations.size(), 1);
        QVERIFY2(violations.first().startsWith(expected), qPrintable(violations.first()));
    }

    // No file here includes itself in a circle; the ring closes only once header and source are
    // joined: a.cpp leads to b, b.h to c, and c.cpp back to a. d.h points into the ring but
    // nothing points back, so d must not be listed.
    void theCheckFindsAPlantedCircle()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        testing::writeFile(dir.filePath(QStringLiteral("app/a.h")), "#pragma once\n");
        testing::writeFile(dir.filePath(QStringLiteral("app/a.cpp")), "#include \"app/a.h\"\n#include \"app/b.h\"\n");
        testing::writeFile(dir.filePath(QStringLiteral("app/b.h")), "#include \"app/c.h\"\n");
        testing::writeFile(dir.filePath(QStringLiteral("app/c.cpp")), "#include \"app/a.h\"\n");
        testing::writeFile(dir.filePath(QStringLiteral("app/c.h")), "#pragma once\n");
        testing::writeFile(dir.filePath(QStringLiteral("app/d.h")), "#include \"app/a.h\"\n");
        QCOMPARE(moduleCycles(root.path()), QStringList{QStringLiteral("app/a, app/b, app/c")});
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
