#include "core/glogsetup.h"

#include <glog/logging.h>

#include <string>

void SignalHandle(const char* data, size_t size)
{
    LOG(INFO) << std::string(data, size);
}

GLog::GLog(const char* dir, char** argv, QObject* parent)
{
    (void)parent;
    FLAGS_log_dir = dir;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_stderrthreshold = google::GLOG_FATAL + 1;
    google::SetLogFilenameExtension("log");
    // glog may be set up once per process; a second GLog only changes the flags.
    if (!google::IsGoogleLoggingInitialized())
        google::InitGoogleLogging(argv && argv[0] ? argv[0] : "mouldmonitor");
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(&SignalHandle);
}
