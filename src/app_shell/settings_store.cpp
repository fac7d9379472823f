#include "app_shell/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <limits>
#include <map>
#include <memory>

namespace vireth::settings {

QString PresettingValueName(int index, const QString &word) {
    return Presettings + QString::number(index) + word;
}

namespace {
// "Software\Org\App\Group\Sub" → org "Org", app "App", group "Group/Sub".
struct KeyParts {
    QString org;
    QString app;
    QString group;
};

// Unused where the store is the registry (Windows).
[[maybe_unused]] KeyParts SplitKey(const QString &key) {
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    KeyParts k;
    k.org = parts.value(0, QStringLiteral("Unknown"));
    k.app = parts.value(1, k.org);
    k.group = parts.mid(2).join(QLatin1Char('/'));
    return k;
}

[[maybe_unused]] QString ConfigHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}
} // namespace

QString StoreFilePath(const QString &key) {
#ifdef Q_OS_WIN
    Q_UNUSED(key);
    return {};
#else
    const KeyParts k = SplitKey(key);
    return ConfigHome() + QLatin1Char('/') + k.org + QLatin1Char('/') + k.app + QStringLiteral(".conf");
#endif
}

namespace {
std::unique_ptr<QSettings> OpenStore(const QString &key) {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + key, QSettings::NativeFormat);
#else
    auto settings = std::make_unique<QSettings>(StoreFilePath(key), QSettings::IniFormat);
    const QString group = SplitKey(key).group;
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
#endif
}

// The open stores of this thread's batch, by where they live (a key's file can change with the
// configuration folder); written and closed when the outermost batch ends.
struct OpenBatch {
    int depth = 0;
    std::map<QString, std::unique_ptr<QSettings>> stores;
};
OpenBatch &CurrentBatch() {
    thread_local OpenBatch batch;
    return batch;
}
} // namespace

Batch::Batch() {
    ++CurrentBatch().depth;
}

Batch::~Batch() {
    OpenBatch &b = CurrentBatch();
    // Each store writes its changes (if any) as it closes.
    if (--b.depth == 0)
        b.stores.clear();
}

// One open handle on the store, positioned at the key's group: the batch's copy, or one of its own that
// is closed (and written) when it goes.
class Handle {
public:
    explicit Handle(const QString &key) {
        OpenBatch &b = CurrentBatch();
        if (b.depth > 0) {
            const QString where = QStringLiteral("%1|%2").arg(key, StoreFilePath(key));
            std::unique_ptr<QSettings> &store = b.stores[where];
            if (!store)
                store = OpenStore(key);
            FSettings = store.get();
        } else {
            FOwn = OpenStore(key);
            FSettings = FOwn.get();
        }
    }
    QSettings &operator*() { return *FSettings; }
    QSettings *operator->() { return FSettings; }

private:
    std::unique_ptr<QSettings> FOwn;
    QSettings *FSettings = nullptr;
};

} // namespace vireth::settings

using vireth::settings::Handle;

QString ReadRegistryString(const QString &key, const QString &name, const QString &defaultValue) {
    {
        Handle h(key);
        const QVariant v = h->value(name);
        if (v.isValid()) {
            // A number stored where a text is expected reads as its decimal text.
            if (v.canConvert<QString>())
                return v.toString();
        }
    }
    if (defaultValue.isEmpty())
        return {};
    WriteRegistryString(key, name, defaultValue);
    return defaultValue;
}

int32_t ReadRegistryInteger(const QString &key, const QString &name, int32_t defaultValue) {
    {
        Handle h(key);
        const QVariant v = h->value(name);
        if (v.isValid()) {
#ifdef Q_OS_WIN
            // Only a registry number counts; a text is the wrong type even when it holds digits.
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt)
                return static_cast<int32_t>(v.toLongLong());
#else
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                const qlonglong n = v.toString().trimmed().toLongLong(&ok, 10);
                if (ok && n >= std::numeric_limits<int32_t>::min() &&
                    n <= std::numeric_limits<int32_t>::max())
                    return static_cast<int32_t>(n);
            } else if (v.typeId() == QMetaType::Int) {
                return v.toInt();
            }
#endif
        }
    }
    WriteRegistryInteger(key, name, defaultValue);
    return defaultValue;
}

void WriteRegistryString(const QString &key, const QString &name, const QString &value) {
    Handle h(key);
    const QVariant stored = h->value(name);
    // The same text again changes nothing; rewriting the store for it would only cost a disk flush.
    if (stored.typeId() == QMetaType::QString && stored.toString() == value)
        return;
    h->setValue(name, value);
}

void WriteRegistryInteger(const QString &key, const QString &name, int32_t value) {
    Handle h(key);
    const QVariant stored = h->value(name);
#ifdef Q_OS_WIN
    const bool same = (stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::UInt) &&
                      static_cast<int32_t>(stored.toLongLong()) == value;
#else
    // The INI file keeps numbers as their decimal text; the same text is the same number.
    const bool same =
        (stored.typeId() == QMetaType::QString && stored.toString() == QString::number(value)) ||
        (stored.typeId() == QMetaType::Int && stored.toInt() == value);
#endif
    if (same)
        return;
    h->setValue(name, static_cast<int>(value));
}

QString GetUserDocumentsDir() {
    QString dir;
#ifdef Q_OS_WIN
    dir = ReadRegistryString(vireth::settings::ShellFoldersKey, vireth::settings::Personal, QString());
    if (dir.endsWith(QLatin1Char('\\')))
        dir.chop(1);
#else
    dir = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
#endif
    return dir;
}
