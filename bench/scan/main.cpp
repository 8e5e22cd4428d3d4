// CPU cost of one full process scan, as the store runs it every 4 s: the
// process table, the other agents, their working directories and the dev
// servers. Fills the table up to --processes with sleeping children that hold
// --fds extra descriptors each; --servers of them listen on a TCP port of
// their own, so the socket-owner walk has real work to do. With --settled the
// scans start once the children are old enough to count as settled, so they
// measure the steady state of an idle desktop rather than fresh processes.

#include "platform/procfs.h"
#include "services/processscanner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int listeningSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0); // inherited by the children on purpose
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("CPU per full process scan");
    parser.addHelpOption();
    parser.addOption({"processes", "Fill the process table up to this many processes.", "n", "500"});
    parser.addOption({"iterations", "Scans to measure.", "n", "50"});
    parser.addOption({"fds", "Extra open descriptors per child.", "n", "16"});
    parser.addOption({"servers", "Children that listen on a TCP port.", "n", "4"});
    parser.addOption({"settled", "Measure once the children have settled (are past exec)."});
    parser.process(app);
    const int wanted = parser.value("processes").toInt();
    const int iterations = qMax(1, parser.value("iterations").toInt());
    const int fds = parser.value("fds").toInt();
    const int servers = parser.value("servers").toInt();

    for (int i = 0; i < fds; ++i)
        ::open("/dev/null", O_RDONLY); // inherited by every child

    std::vector<pid_t> children;
    const int existing = int(ProcessScanner::processes().size());
    for (int i = existing; i < wanted; ++i) {
        const int socket = i - existing < servers ? listeningSocket() : -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sleep", "sleep", "600", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (socket >= 0)
            ::close(socket);
        if (pid > 0)
            children.push_back(pid);
    }
    ::usleep(300 * 1000); // let the children reach exec
    if (parser.isSet("settled")) {
        ProcessScanner::processes(); // the reader first sees them young
        ::usleep(useconds_t((ProcFs::kSettledSeconds + 1) * 1e6));
    }

    std::vector<double> samples;
    double tableTotal = 0, serversTotal = 0;
    qsizetype processCount = 0, serverCount = 0, agentCount = 0;
    for (int i = 0; i < iterations + 1; ++i) {
        const double start = cpuSeconds();
        const QList<ProcessScanner::Proc> procs = ProcessScanner::processes();
        const double tableDone = cpuSeconds();
        const auto agents = ProcessScanner::otherAgents(procs);
        QList<qint32> agentPids;
        for (const auto &agent : agents)
            agentPids.append(agent.second.pid);
        const auto directories = ProcessScanner::cwd(agentPids);
        const double serversStart = cpuSeconds();
        const QList<DevServer> servers = ProcessScanner::servers(procs);
        const double end = cpuSeconds();
        if (i > 0) { // the first scan warms caches
            samples.push_back(end - start);
            tableTotal += tableDone - start;
            serversTotal += end - serversStart;
        }
        processCount = procs.size();
        serverCount = servers.size();
        agentCount = agents.size();
        Q_UNUSED(directories);
    }

    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : children)
        ::waitpid(pid, nullptr, 0);

    std::sort(samples.begin(), samples.end());
    double total = 0;
    for (double s : samples)
        total += s;
    QTextStream out(stdout);
    out << "processes in table: " << processCount << ", dev servers: " << serverCount
        << ", other agents: " << agentCount << ", scans: " << samples.size() << "\n"
        << "CPU per full scan: mean " << QString::number(total / double(samples.size()) * 1000, 'f', 2)
        << " ms, min " << QString::number(samples.front() * 1000, 'f', 2) << " ms, median " << QString::number(samples[samples.size() / 2] * 1000, 'f', 2) << " ms, max "
        << QString::number(samples.back() * 1000, 'f', 2) << " ms\n"
        << "  of which process table " << QString::number(tableTotal / double(samples.size()) * 1000, 'f', 2)
        << " ms, dev servers " << QString::number(serversTotal / double(samples.size()) * 1000, 'f', 2) << " ms\n";
    return 0;
}
