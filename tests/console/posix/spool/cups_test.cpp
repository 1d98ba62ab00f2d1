// Prints through the real lp to a private CUPS scheduler and checks the bytes that reach
// the queue's device.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "console/posix/spool/path_search.h"
#include "console/posix/spool/process.h"
#include "console/posix/spool/spool_printer.h"
#include "console/posix/spool/test_support.h"
#include "run/expected_rows.h"
#include "support/comes_true.h"

// Handed to posix_spawn, so cupsd starts with the environment the test has at that moment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string QUEUE = "talivornexa-test";

// A page as the program prints it.
const std::string SAMPLE_PAGE =
    printed_page("Ann Lee", "2024-02-29", {100, 0, 7, 100, 65, 30, 52, 44, 71, 29});

// Owns one descriptor and closes it when destroyed. Copying is deleted because two owners would
// close the same number twice.
class Socket {
  public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    // Bound to a free loopback port; returns the port, 0 on failure.
    int bind_loopback() {
        // The zeroed port asks the kernel to choose a free one; getsockname then reads back which
        // it chose.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        // The port is kept in network byte order and must be turned round before it is printed or
        // compared.
        return ntohs(address.sin_port);
    }

  private:
    int fd_;
};

// Works out the time left anew in each round, so a poll interrupted by a signal does not extend
// the deadline.
bool wait_readable(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Also keeps a negative timeout from poll, which would take it as waiting for ever. Less
        // than a whole millisecond left is cut to 0 and counts as expired.
        if (left <= 0ms) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        // A closed or failed connection also counts as readable; the read that follows tells which
        // it is.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// The printer at the other end of the queue's socket:// device: keeps all that one
// connection brings, until the device closes it.
class Listener {
  public:
    // Listens before the constructor returns, so a connection can be made as soon as port() is
    // known. If binding or listening fails, no thread starts and port() gives 0.
    Listener() {
        port_ = socket_.bind_loopback();
        if (port_ != 0 && ::listen(socket_.fd(), 1) == 0)
            thread_ = std::thread([this] { receive(Clock::now() + 40s); });
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    // The thread must be joined first, since destroying a joinable std::thread ends the program.
    // With no connection this can take the rest of the 40 seconds.
    ~Listener() { received(); }

    // Once joined the thread no longer shows that listening worked, so done_ takes over that part.
    int port() const { return thread_.joinable() || done_ ? port_ : 0; }
    // Waits for the connection to end (or the listener's own time limit).
    const std::string& received() {
        // The join must come before bytes_ is read, because the thread appends to it without a
        // lock.
        if (thread_.joinable()) thread_.join();
        done_ = true;
        return bytes_;
    }

  private:
    void receive(Clock::time_point deadline) {
        // One deadline covers both the wait for a connection and all the reads from it.
        if (!wait_readable(socket_.fd(), deadline)) return;
        const Socket connection(::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        std::array<char, 4096> buffer;
        while (connection.fd() >= 0 && wait_readable(connection.fd(), deadline)) {
            const ssize_t n = ::read(connection.fd(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            // Zero means the other end has closed the connection, so everything has arrived.
            if (n <= 0) return;
            bytes_.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }

    Socket socket_;
    int port_ = 0;
    std::thread thread_;
    bool done_ = false;
    std::string bytes_;
};

// Adds the system folders because an ordinary user's PATH may lack the sbin ones, where cupsd and
// lpadmin often are. If nothing is found the bare name is returned.
std::string command_path(const char* name) {
    return find_program(name, environment_search_path() + ":/usr/sbin:/sbin:/usr/bin:/bin")
        .value_or(name);
}

// Callers pass just the arguments proper; the name goes in front as argument zero.
ProcessResult run_tool(const char* name, std::vector<std::string> args) {
    args.insert(args.begin(), name);
    return run_process({command_path(name), args, {}, 30s});
}

// A CUPS scheduler of the test's own, on a free loopback port, every file of it in a
// temporary folder; always stopped by its process id, whatever happens in the test.
class PrivateCups {
  public:
    // The probe closes as the constructor returns, which frees the port for cupsd to listen on;
    // just the number is kept.
    explicit PrivateCups(const TempDir& dir) : dir_(dir) {
        Socket probe;
        port_ = probe.bind_loopback();
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    ~PrivateCups() { stop(); }

    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    // Joins two files because cupsd may fail before it opens its error log, and then its words are
    // in the captured output. A file that cannot be read adds nothing.
    std::string log() const {
        return read_file(dir_ / "log/error_log").value_or("") +
               read_file(dir_ / "log/cupsd-output").value_or("");
    }

    // Empty when it answers; else what went wrong.
    std::string start() {
        if (port_ == 0) return "no free port";
        // The folders must exist before cupsd starts, and log before that, as its output file is
        // opened there during the spawn.
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"})
            std::filesystem::create_directories(dir_ / sub);
        // The scheduler listens on loopback alone, and the policy lets loopback do everything
        // without a password, so lpadmin can add a queue unattended.
        write_file(dir_ / "cupsd.conf", "Listen " + server() +
                                            "\n"
                                            "DefaultAuthType None\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "LogLevel warn\n"
                                            "<Location />\n"
                                            "  Order allow,deny\n"
                                            "  Allow 127.0.0.1\n"
                                            "</Location>\n"
                                            "<Policy default>\n"
                                            "  <Limit All>\n"
                                            "    Order allow,deny\n"
                                            "    Allow 127.0.0.1\n"
                                            "  </Limit>\n"
                                            "</Policy>\n");
        // Points the spool, cache, state and log paths into the test's folder, apart from those of
        // a scheduler the machine may already run.
        write_file(dir_ / "cups-files.conf",
                   "ServerRoot " + dir_.path() + "\nRequestRoot " + (dir_ / "spool") +
                       "\nTempDir " + (dir_ / "spool/tmp") + "\nCacheDir " + (dir_ / "cache") +
                       "\nStateDir " + (dir_ / "state") + "\nAccessLog " +
                       (dir_ / "log/access_log") + "\nErrorLog " + (dir_ / "log/error_log") +
                       "\nPageLog " + (dir_ / "log/page_log") + "\nPrintcap " +
                       (dir_ / "printcap") +
                       "\nUser lp\nGroup lp\nSystemGroup root\n"
                       "FileDevice Yes\n");
        const std::string cupsd = command_path("cupsd");
        const std::string config = dir_ / "cupsd.conf";
        const std::string files = dir_ / "cups-files.conf";
        const std::string output = dir_ / "log/cupsd-output";
        // With -f cupsd stays in the foreground, so pid_ remains the scheduler's own and can be
        // signalled and waited for. The list must end in a null pointer, and the strings it points
        // to must live until the spawn.
        std::vector<const char*> argv{"cupsd", "-f",          "-c",   config.c_str(),
                                      "-s",    files.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The actions run in the order added: standard output has to be the file before standard
        // error is made a copy of it.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // Closes every descriptor above standard error in the child, so cupsd inherits none of the
        // test's.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        const int error = posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr,
                                      const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself. pid_ has no defined value after a failure,
        // so it goes back to 0 and stop() leaves it alone.
        if (error != 0) {
            pid_ = 0;
            return cupsd + " could not be started: " + std::strerror(error);
        }
        return wait_until_running();
    }

    void stop() {
        // Process ids of 0 and below address groups of processes: kill(0, ...) would signal the
        // test's own group.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto give_up = Clock::now() + 5s;
        // waitpid gives 0 while cupsd still runs and its id once it has ended, which also reaps
        // it.
        while (Clock::now() < give_up && ::waitpid(pid_, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(10ms);
        // If the loop has reaped cupsd, this call gives -1 and nothing is killed. If it still
        // gives 0, the five seconds ran out and SIGKILL ends it.
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // Makes a second call harmless, such as the destructor's after the test has called stop()
        // itself.
        pid_ = 0;
    }

  private:
    std::string wait_until_running() {
        const auto give_up = Clock::now() + 15s;
        while (Clock::now() < give_up) {
            // This has reaped the child, so pid_ must be cleared: the system may give the number
            // to another process, which stop() would then signal.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return "cupsd ended at once";
            }
            // lpstat's exit status says nothing here, only its words do.
            const ProcessResult r = run_tool("lpstat", {"-h", server(), "-r"});
            if (r.out.find("scheduler is running") != std::string::npos) return "";
            std::this_thread::sleep_for(20ms);
        }
        // pid_ is kept here, so the destructor still stops a scheduler that runs but does not
        // answer.
        return "cupsd did not answer in time";
    }

    // A reference, so the folder must outlive this object.
    const TempDir& dir_;
    int port_ = 0;
    pid_t pid_ = 0;
};

// The backend runs as lp and opens the job in the scheduler's spool folder, so every
// folder on the way there must let others through. A private temporary folder (mode 0700,
// as pam_tmpdir and PrivateTmp give) does not: then the first shared one that does.
std::optional<std::filesystem::path> folder_lp_reaches() {
    // Climbs from the folder to the root, which is its own parent and so ends the loop. It looks
    // at the execute bit for others, which is what passing through a folder takes.
    const auto open_to_all = [](const std::filesystem::path& folder) {
        for (std::filesystem::path at = folder;; at = at.parent_path()) {
            struct stat info {};
            if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
            if (at == at.parent_path()) return true;
        }
    };
    for (const std::filesystem::path& folder :
         {std::filesystem::temp_directory_path(), std::filesystem::path("/var/tmp"),
          std::filesystem::path("/tmp")}) {
        // A relative path is made absolute first, or the climb would miss the folders above the
        // current one.
        if (open_to_all(std::filesystem::absolute(folder))) return folder;
    }
    return std::nullopt;
}

// The status counts just for a process that exited by itself, not one ended in another way.
bool succeeded(const ProcessResult& r) {
    return r.end == ProcessResult::End::Exited && r.status == 0;
}

bool queue_empty_within(std::chrono::seconds limit) {
    return comes_true(
        [] {
            // No output means no waiting jobs, but a failed lpstat may print nothing to standard
            // output either, so success is required too.
            const ProcessResult r = run_tool("lpstat", {"-o", QUEUE});
            return succeeded(r) && r.out.empty();
        },
        limit, 50ms);
}

TEST(SpoolCups, TheQueueDeviceReceivesTheReportByteForByte) {
    if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
    ASSERT_TRUE(find_program("cupsd", environment_search_path() + ":/usr/sbin:/sbin"))
        << "cupsd is missing: scripts/deps.sh test installs it";

    const std::optional<std::filesystem::path> base = folder_lp_reaches();
    ASSERT_TRUE(base) << "no temporary folder that the lp user can reach";
    // Declared before the scheduler, so it is destroyed after it, when cupsd no longer uses the
    // folder.
    TempDir dir(*base);
    // The folders above have been checked; this one must let lp through as well.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    PrivateCups cups(dir);
    // Sends lp, lpstat and lpadmin to the private scheduler instead of the system's.
    const ScopedEnv server("CUPS_SERVER", cups.server());
    // Keeps the user's own CUPS options, which are looked up under HOME, out of the test.
    const ScopedEnv home("HOME", dir.path());
    // LPDEST and PRINTER would take precedence over the default queue set below.
    const ScopedEnv lpdest("LPDEST", std::nullopt);
    const ScopedEnv printer_env("PRINTER", std::nullopt);

    const std::string started = cups.start();
    ASSERT_EQ(started, "") << cups.log();
    // The listener's 40 seconds start here, after the scheduler is up, so a slow start does not
    // use them.
    Listener device;
    ASSERT_NE(device.port(), 0);
    const std::string uri = "socket://127.0.0.1:" + std::to_string(device.port());
    // After -p, -E enables the queue and makes it accept jobs; raw means no filter changes the
    // bytes on their way.
    const ProcessResult added = run_tool("lpadmin", {"-p", QUEUE, "-E", "-v", uri, "-m", "raw"});
    ASSERT_TRUE(succeeded(added)) << added.out << added.err;
    const ProcessResult made_default = run_tool("lpadmin", {"-d", QUEUE});
    ASSERT_TRUE(succeeded(made_default)) << made_default.out << made_default.err;

    SpoolSettings settings;
    // The folder a report would be saved to if printing failed. It must still be empty at the end,
    // which shows that the page went to lp.
    const std::string saved = dir / "saved";
    std::filesystem::create_directory(saved);
    settings.folders = {{"the test folder", saved}};
    SpoolPrinter printer(settings);
    printer.put_text(SAMPLE_PAGE);
    EXPECT_EQ(printer.finish(), "");
    EXPECT_TRUE(std::filesystem::is_empty(saved));

    // Comes before received(), which blocks until the device closes the connection.
    EXPECT_TRUE(queue_empty_within(30s)) << cups.log();
    EXPECT_EQ(device.received(), SAMPLE_PAGE) << cups.log();
    cups.stop();
}

}  // namespace
