/*
 * Wraps a shared LocalMessagePort in the public MessagePort. The two factories choose a socket
 * path, either from the port name through the runtime-folder rules or as given for tests, then
 * create the local port there and wrap it. They return null when either step fails. Every other
 * method forwards to the shared port, and the run-loop source handed out is that same port object,
 * so it can outlive the wrapper.
 */
#include "MessagePort.h"

#include "LocalMessagePort.h"
#include "MessagePortLocation.h"

namespace plat {
namespace {

std::unique_ptr<MessagePort> CreateAt(const std::string& socketPath, mode_t socketMode,
                                      MessagePort::Callback callback)
{
    // A null port from Create becomes a null MessagePort, so callers see a single failure value.
    std::shared_ptr<LocalMessagePort> port = LocalMessagePort::Create(socketPath, socketMode, std::move(callback));
    if (!port)
        return nullptr;
    return std::make_unique<MessagePort>(std::move(port));
}

} // namespace

std::unique_ptr<MessagePort> MessagePort::CreateLocal(const std::string& name, Callback callback)
{
    std::optional<std::string> socketPath = MessagePortSocketPath(name, FolderUse::Create);
    if (!socketPath)
        return nullptr;
    // The socket is the user's alone; the folder check above covers the path to it.
    return CreateAt(*socketPath, 0600, std::move(callback));
}

std::unique_ptr<MessagePort> MessagePort::CreateLocalAtPathForTesting(const std::string& socketPath,
                                                                      unsigned socketMode, Callback callback)
{
    return CreateAt(socketPath, socketMode, std::move(callback));
}

MessagePort::MessagePort(std::shared_ptr<LocalMessagePort> port)
    : port_(std::move(port))
{
}

// Sources from CreateRunLoopSource may keep the port alive after this wrapper ends, so it is
// invalidated explicitly here rather than only when the last reference goes.
MessagePort::~MessagePort()
{
    port_->Invalidate();
}

std::shared_ptr<RunLoopSource> MessagePort::CreateRunLoopSource() const
{
    return port_;
}

void MessagePort::Invalidate()
{
    port_->Invalidate();
}

bool MessagePort::IsValid() const
{
    return port_->IsValid();
}

size_t MessagePort::MaxConnections() const
{
    return port_->MaxConnections();
}

} // namespace plat
