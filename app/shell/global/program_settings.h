#pragma once

#include <QHash>
#include <QString>

namespace nv {

// Settings of the program itself (addresses, the cipher key and vector, the trusted
// authority file), read from norvado.conf beside the program or from the file that
// NORVADO_CONFIG names. Nothing here is compiled in but harmless defaults.
//
// The file is a plain INI text:
//   [service]  base_url, image_store_url, ca_file
//   [auth]     key, iv
//   [links]    website, download_page, eway_bill_portal, chat_link
//   [storage]  data_dir
class ProgramSettings {
public:
    static ProgramSettings& instance();

    // Reads the file the program would read (NORVADO_CONFIG, else beside the program).
    void loadDefault();
    // Reads one file; keys it lacks keep their defaults. False when it cannot be read.
    bool loadFile(const QString& path);
    // Back to the defaults, forgetting every file.
    void reset();
    // A value by "section/key", or the fallback.
    QString value(const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& key, const QString& value);

    QString configPath() const { return m_path; }

    QString baseUrl() const;          // ends with "/"
    QString imageStoreUrl() const;
    QString caFile() const;           // default: the shipped authority asset
    QString authKey() const;
    QString authIv() const;
    QString website() const;
    QString downloadPage() const;     // default: website + "download.html"
    QString ewayBillPortal() const;
    QString chatLink() const;       // the click-to-chat base, without the ending "/"
    QString dataDir() const;          // empty: the platform's application data folder
    // The folder of the program's own files (the settings store, the print pictures):
    // dataDir(), or the platform's application data folder when that is empty.
    QString supportFolder() const;

    static QString defaultConfigPath();

    // Empty when "[service] base_url" is an absolute https address ending in "/" (routes are
    // appended to it as they are); otherwise the message that stops the start, naming the
    // setting and the file it is read from.
    QString baseUrlProblem() const;
    static QString baseUrlProblem(const QString& url, const QString& configPath);

private:
    QHash<QString, QString> m_values;
    QString m_path;
};

}  // namespace nv
