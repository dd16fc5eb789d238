/*
 * Points the environment variable at the temporary folder before a test and puts the earlier state
 * back afterwards, while the file helpers resolve relative names inside that folder.
 */
#pragma once
// A private configuration root for one test: VESTREL_ROOT points at a fresh
// temporary folder while the fixture lives.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOld = qgetenv("VESTREL_ROOT");
        // An unset variable and an empty one both read as empty bytes, so the flag records which
        // it was and TearDown can unset it again.
        FHadOld = qEnvironmentVariableIsSet("VESTREL_ROOT");
        qputenv("VESTREL_ROOT", FDir.path().toUtf8());
    }
    void TearDown() override {
        if (FHadOld) qputenv("VESTREL_ROOT", FOld);
        else qunsetenv("VESTREL_ROOT");
    }
    QString Root() const { return FDir.path(); }
    QString Path(const QString& rel) const { return FDir.path() + QLatin1Char('/') + rel; }
    void WriteFile(const QString& rel, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
        QFile f(Path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadFile(const QString& rel) const {
        QFile f(Path(rel));
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
    bool FHadOld = false;
};
