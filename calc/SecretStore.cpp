#include "calc/SecretStore.h"

#include <QEventLoop>

#include <qt5keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Trelvik");

// The desktop's store through QtKeychain; its jobs are waited for in a local event loop.
class KeychainStore final : public SecretStore {
public:
    QString Read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        return Run(job) ? job.textData() : QString();
    }
    bool Write(const QString& key, const QString& value) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(value);
        return Run(job);
    }
    void Remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        Run(job);
    }

private:
    // A store that cannot be reached fails the job: nothing is kept then, nor read back.
    static bool Run(QKeychain::Job& job)
    {
        job.setAutoDelete(false);
        // Never the unencrypted fallback file.
        job.setInsecureFallback(false);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        return job.error() == QKeychain::NoError;
    }
};

SecretStore* installed = nullptr;

} // namespace

SecretStore& SecretStore::instance()
{
    static KeychainStore system;
    return installed ? *installed : system;
}

void SecretStore::install(SecretStore* store) { installed = store; }
