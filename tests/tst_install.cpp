// Installs the build into a temporary DESTDIR the way the Debian package does (prefix /usr) and
// checks what a desktop finds there: the executable, the desktop entry, the AppStream metainfo,
// the icon of the hicolor theme in each size and the manual page, each named by the app id the
// running app announces.

#include "app/app_icon_image.h"
#include "app/application_identity.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

using namespace testing;

namespace {

const QList<int> iconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

QString pngIcon(int size)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(applicationIdentity::appId());
}

/// Every file the install puts under the prefix, with whether it is a program.
QMap<QString, bool> expectedFiles()
{
    const QString id = applicationIdentity::appId();
    QMap<QString, bool> files{
        {QStringLiteral("bin/quenlow"), true},
        {QStringLiteral("share/applications/%1.desktop").arg(id), false},
        {QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id), false},
        {QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id), false},
        {QStringLiteral("share/man/man1/quenlow.1"), false},
    };
    for (int size : iconSizes) {
        files.insert(pngIcon(size), false);
    }
    return files;
}

/// The text of a roff line without font changes, with escaped hyphens as plain ones.
QString plainRoff(QString line)
{
    static const QRegularExpression fonts(QStringLiteral(R"(\\f[BIRP])"));
    return line.remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-")).trimmed();
}

/// The first line of each command's description in the usage text ("list [--trash] [--json]"):
/// the lines of the Commands section indented by exactly two spaces, up to the description.
QStringList usageSynopses(const QString& usage)
{
    static const QRegularExpression descriptionGap(QStringLiteral(R"(\s{2,})"));
    QStringList synopses;
    bool inCommands = false;
    for (const QString& line : usage.split(u'\n')) {
        if (line == u"Commands:") {
            inCommands = true;
            continue;
        }
        if (!inCommands) {
            continue;
        }
        if (line.isEmpty()) {
            break;
        }
        if (line.startsWith(QStringLiteral("  ")) && !line.at(2).isSpace()) {
            synopses.append(line.mid(2).split(descriptionGap).constFirst());
        }
    }
    return synopses;
}

/// The heading of each paragraph in the manual page's COMMANDS section: the line after ".TP".
QStringList manualSynopses(const QString& page)
{
    QStringList synopses;
    bool inCommands = false;
    bool headingNext = false;
    for (const QString& line : page.split(u'\n')) {
        if (line.startsWith(QStringLiteral(".SH "))) {
            inCommands = line == u".SH COMMANDS";
            continue;
        }
        if (!inCommands) {
            continue;
        }
        if (headingNext) {
            synopses.append(plainRoff(line));
        }
        headingNext = line == u".TP";
    }
    return synopses;
}

bool hasHan(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

} // namespace

class TestInstall final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_destdir;
    QTemporaryDir m_home;

    QString installed(const QString& relative) const
    {
        return QDir(m_destdir.path()).filePath(QStringLiteral("usr/") + relative);
    }

    /// "key" → value of the [Desktop Entry] group.
    QMap<QString, QString> desktopEntry() const
    {
        QMap<QString, QString> entry;
        const QString text = QString::fromUtf8(
            readFile(installed(QStringLiteral("share/applications/%1.desktop").arg(applicationIdentity::appId()))));
        bool inGroup = false;
        for (const QString& line : text.split(u'\n')) {
            if (line.startsWith(u'[')) {
                inGroup = line == u"[Desktop Entry]";
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (inGroup && equals > 0) {
                entry.insert(line.left(equals), line.mid(equals + 1));
            }
        }
        return entry;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_destdir.isValid());
        QVERIFY(m_home.isValid());
        // As the app's window does at start.
        applicationIdentity::describeDesktopApp();
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), m_destdir.path());
        install.setProcessEnvironment(environment);
        install.start(QStringLiteral(QUENLOW_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(QUENLOW_BUILD_DIR), QStringLiteral("--prefix"),
                       QStringLiteral("/usr")});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAllStandardError().constData());
    }

    void installsEachFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("program");
        const QMap<QString, bool> files = expectedFiles();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
        }
    }

    void installsEachFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, program);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        QVERIFY(file.size() > 0);
        // Whoever installs it, every user can read it (and run the program).
        QVERIFY(file.permissions().testFlag(QFileDevice::ReadOther));
        QCOMPARE(file.permissions().testFlag(QFileDevice::ExeOther), program);
    }

    void installsNothingElse()
    {
        QStringList found;
        QDirIterator it(m_destdir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.append(QDir(m_destdir.filePath(QStringLiteral("usr"))).relativeFilePath(it.next()));
        }
        found.sort();
        QCOMPARE(found, expectedFiles().keys());
    }

    void iconsAreTheOrbitalDrawing_data()
    {
        QTest::addColumn<int>("size");
        for (int size : iconSizes) {
            QTest::addRow("%dx%d", size, size) << size;
        }
    }

    void iconsAreTheOrbitalDrawing()
    {
        QFETCH(int, size);
        const QImage icon(installed(pngIcon(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        const QImage drawing = appIconImage::renderPresetImage(AppIconPreset::orbital);
        if (size == drawing.width()) {
            // The size the app draws is its drawing, pixel for pixel.
            QCOMPARE(icon.convertToFormat(QImage::Format_RGBA8888), drawing);
            return;
        }
        // Every size shows the same picture: compare each pixel with the drawing's pixel at
        // the same place. Only the pixels along an outline may differ much; at 16 pixels they
        // are up to one in thirteen, while another drawing, a shift or a blank differs almost
        // everywhere.
        int far = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor a = icon.pixelColor(x, y);
                const QColor b = drawing.pixelColor((2 * x + 1) * drawing.width() / (2 * size),
                                                    (2 * y + 1) * drawing.height() / (2 * size));
                const int difference = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                                 std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
                far += difference > 48 ? 1 : 0;
            }
        }
        QVERIFY2(far * 100 < size * size * 10, qPrintable(QStringLiteral("%1 pixels differ").arg(far)));
    }

    void scalableIconIsTheDrawingInVectorForm()
    {
        const QString path =
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(applicationIdentity::appId()));
        QCOMPARE(readFile(path), appIconImage::renderPresetSvg(AppIconPreset::orbital));
        QVERIFY(QSvgRenderer(path).isValid());
    }

    void desktopEntryStartsTheInstalledApp()
    {
        // The shell finds the entry by the name the running app gives (on Wayland, its app id).
        QCOMPARE(QGuiApplication::desktopFileName(), applicationIdentity::appId());
        const QMap<QString, QString> entry = desktopEntry();
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        // Exec names the program the package puts on the PATH.
        const QString exec = entry.value(QStringLiteral("Exec")).split(u' ').constFirst();
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + exec)).isExecutable());
        QCOMPARE(entry.value(QStringLiteral("Icon")), applicationIdentity::appId());
        // The X11 window class of the running app is its application name.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
        const QStringList categories = entry.value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Office")));
        QVERIFY(categories.contains(QStringLiteral("Utility")));
        for (const QString& key : {QStringLiteral("Name"), QStringLiteral("Comment")}) {
            QVERIFY2(!entry.value(key).isEmpty(), qPrintable(key));
            QVERIFY2(!hasHan(entry.value(key)), qPrintable(key));
            QVERIFY2(hasHan(entry.value(key + QStringLiteral("[zh_CN]"))), qPrintable(key));
        }
    }

    void metainfoDescribesTheApp()
    {
        const QString id = applicationIdentity::appId();
        QXmlStreamReader xml(readFile(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id))));
        QMap<QString, QStringList> texts; // element name (with "@zh_CN" when in Chinese) → texts
        QStringList releases;
        bool contentRating = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QString name = xml.name().toString();
            if (name == u"release") {
                releases.append(xml.attributes().value(QStringLiteral("version")).toString());
            } else if (name == u"content_rating") {
                contentRating = true;
            } else if (name != u"component" && name != u"description" && name != u"screenshots" &&
                       name != u"screenshot" && name != u"releases" && name != u"provides") {
                const QString language = xml.attributes().value(QStringLiteral("xml:lang")).toString();
                const QString key = language.isEmpty() ? name : name + u'@' + language;
                texts[key].append(xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(texts.value(QStringLiteral("id")), QStringList{id});
        QCOMPARE(texts.value(QStringLiteral("launchable")), QStringList{id + QStringLiteral(".desktop")});
        QCOMPARE(texts.value(QStringLiteral("binary")), QStringList{QStringLiteral("quenlow")});
        QCOMPARE(releases.value(0), QStringLiteral(QUENLOW_VERSION));
        QVERIFY(contentRating);
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("summary")}) {
            QCOMPARE(texts.value(key).size(), 1);
            QVERIFY2(hasHan(texts.value(key + QStringLiteral("@zh_CN")).value(0)), qPrintable(key));
        }
        QVERIFY(texts.value(QStringLiteral("p")).size() >= 2);
        QCOMPARE(texts.value(QStringLiteral("p@zh_CN")).size(), texts.value(QStringLiteral("p")).size());

        // The screenshots are the README's pictures, at the address the project is published at.
        const QStringList images = texts.value(QStringLiteral("image"));
        QVERIFY(images.size() >= 6);
        for (const QString& image : images) {
            QVERIFY2(image.startsWith(QStringLiteral("https://")), qPrintable(image));
            const QString file = image.section(QStringLiteral("/raw/main/"), 1);
            QVERIFY2(QFileInfo(QDir(QStringLiteral(QUENLOW_PROJECT_DIR)).filePath(file)).isFile(), qPrintable(image));
        }
    }

    void manualPageListsEveryCommand()
    {
        const ProgramRun help =
            runProgram(installed(QStringLiteral("bin/quenlow")), m_home.path(), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        const QStringList usage = usageSynopses(help.out);
        QVERIFY2(usage.size() >= 5, qPrintable(help.out));
        const QString page = QString::fromUtf8(readFile(installed(QStringLiteral("share/man/man1/quenlow.1"))));
        // The same commands, in the same order, with the same arguments.
        QCOMPARE(manualSynopses(page), usage);
        QVERIFY(page.contains(QStringLiteral("\"quenlow %1\"").arg(QStringLiteral(QUENLOW_VERSION))));
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QVERIFY(help.out.contains(option));
            QVERIFY(page.contains(QStringLiteral(".B ") + QString(option).replace(u'-', QStringLiteral("\\-"))));
        }
    }

    void installedProgramRuns()
    {
        const ProgramRun version =
            runProgram(installed(QStringLiteral("bin/quenlow")), m_home.path(), {QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("quenlow %1\n").arg(QStringLiteral(QUENLOW_VERSION)));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
