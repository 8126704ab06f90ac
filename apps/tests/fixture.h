// Shared pieces of the batch tool's tests: running qor32 as a user would, scratch folders, the
// KiCad demo boards and reading the result files.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qor::cli::test {

namespace fs = std::filesystem;

inline const std::string kQor32 = QOR32_FILE;
inline const std::string kProfile = QOR_EXAMPLE_PROFILE;

struct RunResult {
    int status = -1;
    std::string out, err;
    double seconds = 0;
};

inline QStringList qtArgs(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return list;
}

// Runs a program to its end (at most timeoutMs) and returns its exit status and output.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            int timeoutMs = 300000) {
    QProcess p;
    // Programs with windows draw without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const auto start = std::chrono::steady_clock::now();
    p.start(QString::fromStdString(program), qtArgs(args));
    RunResult r;
    if (!p.waitForStarted(10000)) return r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

inline RunResult qor32(const std::vector<std::string>& args, int timeoutMs = 300000) {
    return runProgram(kQor32, args, timeoutMs);
}

// A fresh scratch folder per test, removed afterwards.
class Scratch {
  public:
    Scratch() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / ("qor32-test-" + name);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// A KiCad demo board by file name, empty when the demos are not installed.
inline std::string demoBoard(const std::string& fileName) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/kicad/demos", ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == fileName) return it->path().string();
    return {};
}

inline std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The JSON object of a file; an empty object (and a test failure) when it does not parse.
inline QJsonObject readJson(const fs::path& file) {
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(readText(file)), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << file << ": " << error.errorString().toStdString();
    return doc.object();
}

// The fields of one CSV line; quoted fields may hold commas and doubled quotes.
inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

// The rows of a CSV file, the header first.
inline std::vector<std::vector<std::string>> readCsv(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readText(file));
    for (std::string line; std::getline(in, line);) rows.push_back(csvFields(line));
    return rows;
}

}  // namespace qor::cli::test
