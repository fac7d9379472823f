/*
 * Adjusts a form's widgets to a scaled display and to the present window frame, and finds the
 * version text shown in captions. The layout part names each widget by the desktop control it
 * stands for and changes only those whose name is listed. The version part builds a resource key
 * from a translation table and asks a query function for the text, so Windows resources and the
 * built-in version go through the same key logic.
 */
#include "app_shell/Kxtools.h"

#include "platform/anchors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QWidget>

#include <array>
#include <cmath>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <vector>
#include <windows.h>
#endif

namespace vireth {

namespace {
// The order matters: callers pass how many entries count, and TF1Book stands last so that 43
// leaves it out and 44 takes it in.
constexpr std::array<const char *, 44> ClassList = {
    "TLabel",       "TButton",          "TMemo",        "TComboBox",    "TEdit",        "TBitBtn",
    "TSpeedButton", "TMaskEdit",        "TCheckBox",    "TRadioButton", "TListBox",     "TGroupBox",
    "TRadioGroup",  "TScrollBar",       "TPanel",       "TTabControl",  "TPageControl", "TRichEdit",
    "TProgressBar", "TTrackBar",        "TUpDown",      "TBevel",       "TScrollBox",   "TCheckListBox",
    "TStaticText",  "TValueListEditor", "TLabeledEdit", "TDBGrid",      "TDBNavigator", "TDBText",
    "TDBEdit",      "TDBMemo",          "TDBImage",     "TImage",       "TShape",       "TDrawGrid",
    "TStringGrid",  "TSplitter",        "TControlBar",  "TColorBox",    "TComboBoxEx",  "TMediaPlayer",
    "TPaintBox",    "TF1Book",
};

// Qt widget classes and the desktop controls they stand in for in this program.
const QHash<QString, QString> &QtToControl() {
    // Keys are matched against the exact class name and base classes are not tried, so a subclass
    // with its own meta-object needs its own entry or the vireth_class property.
    static const QHash<QString, QString> map = {
        {QStringLiteral("QLabel"), QStringLiteral("TLabel")},
        {QStringLiteral("QPushButton"), QStringLiteral("TButton")},
        {QStringLiteral("QPlainTextEdit"), QStringLiteral("TMemo")},
        {QStringLiteral("QComboBox"), QStringLiteral("TComboBox")},
        {QStringLiteral("QLineEdit"), QStringLiteral("TEdit")},
        {QStringLiteral("QToolButton"), QStringLiteral("TSpeedButton")},
        {QStringLiteral("QCheckBox"), QStringLiteral("TCheckBox")},
        {QStringLiteral("QRadioButton"), QStringLiteral("TRadioButton")},
        {QStringLiteral("QListWidget"), QStringLiteral("TListBox")},
        {QStringLiteral("QGroupBox"), QStringLiteral("TGroupBox")},
        {QStringLiteral("QScrollBar"), QStringLiteral("TScrollBar")},
        {QStringLiteral("QFrame"), QStringLiteral("TPanel")},
        {QStringLiteral("QTabBar"), QStringLiteral("TTabControl")},
        {QStringLiteral("QTabWidget"), QStringLiteral("TPageControl")},
        {QStringLiteral("QTextEdit"), QStringLiteral("TRichEdit")},
        {QStringLiteral("QProgressBar"), QStringLiteral("TProgressBar")},
        {QStringLiteral("QSlider"), QStringLiteral("TTrackBar")},
        {QStringLiteral("TUpDown"), QStringLiteral("TUpDown")},
        {QStringLiteral("QScrollArea"), QStringLiteral("TScrollBox")},
        {QStringLiteral("QTableWidget"), QStringLiteral("TStringGrid")},
        {QStringLiteral("QSplitter"), QStringLiteral("TSplitter")},
        {QStringLiteral("TF1BookView"), QStringLiteral("TF1Book")},
    };
    return map;
}

int Scale(int value) {
    return static_cast<int>(std::trunc(value * ScaledFormFactor));
}

void ScaleWidget(QWidget &w) {
    // Top, height, width, left, in this order, each from its present value.
    QRect g = w.geometry();
    // moveTop keeps the height, so the next step scales the original height. The values come from
    // g and are not read back from the widget, so a size limit applied by the widget does not
    // enter later steps.
    g.moveTop(Scale(g.top()));
    w.setGeometry(g);
    g.setHeight(Scale(g.height()));
    w.setGeometry(g);
    g.setWidth(Scale(g.width()));
    w.setGeometry(g);
    g.moveLeft(Scale(g.left()));
    w.setGeometry(g);
}
} // namespace

// The vireth_class property wins over the map, even when it holds an empty string. An unmapped
// class gives an empty name, which matches no list entry and so leaves the widget alone.
QString ControlClassName(const QObject *object) {
    const QVariant named = object->property("vireth_class");
    if (named.isValid())
        return named.toString();
    return QtToControl().value(QString::fromLatin1(object->metaObject()->className()));
}

bool IsListedControlClass(const QString &className, int count) {
    for (int i = 0; i < count && i < int(ClassList.size()); ++i)
        if (className == QLatin1String(ClassList[i]))
            return true;
    return false;
}

// Scaling comes first, because the bottom shift must be added to the scaled position. The children
// found include nested ones, each scaled once within its own parent. When scaled is set the
// function ends by throwing, whatever the font size, and the layout changes made before that stay
// in place.
void AdjustFormLayout(QWidget &form, const FormScaling &scaling, const std::function<int()> &frameHeight) {
    const auto owned = form.findChildren<QWidget *>();
    if (scaling.scaled && scaling.fontSize == 9) {
        for (QWidget *w : owned)
            if (IsListedControlClass(ControlClassName(w), 44))
                ScaleWidget(*w);
        ScaleWidget(form);
    }
    for (QWidget *w : owned) {
        if (!IsListedControlClass(ControlClassName(w), 43) || !GetAnchors(w).testFlag(Anchor::Bottom))
            continue;
        // A frame taller than at design time moves the widget up by the difference: 30 at design
        // and 34 now give 4 pixels. This pass also runs on unscaled forms.
        w->move(w->x(), w->y() + DesignFrameHeight - frameHeight());
    }
    if (scaling.scaled)
        throw std::runtime_error(ScaledFormError.toStdString());
}

// The table holds little-endian words, language then code page, and only the first pair is used:
// bytes 07 0c e4 04 give the key 0c0704e4. A table of two bytes is taken as a code page under
// language 0409. Sizes below two and of exactly three give an empty result, whereas a missing or
// empty version text gives "No Version".
QString FileVersionFromResource(const QByteArray &translation,
                                const std::function<std::optional<QString>(const QString &)> &query) {
    if (translation.size() < 2)
        return {};
    const auto word = [&](int at) {
        // Without the cast to unsigned char a byte such as e4 could be sign-extended and spoil the
        // upper bits of the word.
        return static_cast<unsigned>(static_cast<unsigned char>(translation[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(translation[at + 1])) << 8;
    };
    const auto hex4 = [](unsigned v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')); };
    const QString key = translation.size() == 2   ? QStringLiteral("0409") + hex4(word(0))
                        : translation.size() >= 4 ? hex4(word(0)) + hex4(word(2))
                                                  : QString();
    if (key.isEmpty())
        return {};
    const std::optional<QString> version =
        query(QStringLiteral("\\StringFileInfo\\") + key + QStringLiteral("\\FileVersion"));
    if (version && !version->isEmpty())
        return *version;
    return QStringLiteral("No Version");
}

QString GetFileVersionText(const QString &path) {
#ifdef Q_OS_WIN
    const std::wstring file = path.toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<char> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc &) {
        return {};
    }
    if (!GetFileVersionInfoW(file.c_str(), 0, size, buffer.data()))
        return {};
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &value, &length) || length == 0)
        return {};
    const QByteArray translation(static_cast<const char *>(value), int(length));
    // The pointers that VerQueryValueW returns lead into buffer, so the query may run only while
    // buffer lives; it is called before this function returns.
    return FileVersionFromResource(translation, [&](const QString &subBlock) -> std::optional<QString> {
        void *text = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(buffer.data(), subBlock.toStdWString().c_str(), &text, &chars) || chars == 0)
            return std::nullopt;
        return QString::fromWCharArray(static_cast<const wchar_t *>(text)).left(int(chars));
    });
#else
    // No version resources here: the running program carries the version it was built as, in the same
    // translation (Austrian German, Windows-1252) its Windows build embeds.
    const QFileInfo info(path);
    const QString self = QCoreApplication::applicationFilePath();
    // The existence test comes first because canonicalFilePath is empty for a missing file.
    // Comparing canonical paths lets a symbolic link to the program count as the program.
    if (!info.exists() || self.isEmpty() || info.canonicalFilePath() != QFileInfo(self).canonicalFilePath())
        return {};
    // These bytes produce the key that the query below compares with, so the two must change
    // together.
    const QByteArray translation("\x07\x0c\xe4\x04", 4);
    return FileVersionFromResource(translation, [](const QString &subBlock) -> std::optional<QString> {
        if (subBlock == QLatin1String("\\StringFileInfo\\0c0704e4\\FileVersion"))
            return QStringLiteral(VIRETH_VERSION);
        return std::nullopt;
    });
#endif
}

QString GetProgramVersion() {
    return GetFileVersionText(QCoreApplication::applicationFilePath());
}

// An empty version leaves the caption unchanged; otherwise "Timer" and "1.2" give "Timer V1.2".
QString AppendVersion(const QString &caption) {
    const QString version = GetProgramVersion();
    if (version.isEmpty())
        return caption;
    return caption + QStringLiteral(" V") + version;
}

} // namespace vireth
