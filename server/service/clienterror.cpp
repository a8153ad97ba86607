#include "server/service/clienterror.h"

#include "server/storage/database.h"

namespace zq::service
{

wire::RemoteError clientError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const wire::RemoteError &e) {
        return e;
    } catch (const storage::StorageError &e) {
        return wire::RemoteError(e.message());
    } catch (const std::exception &e) {
        return wire::RemoteError(QString::fromUtf8(e.what()));
    } catch (...) {
        return wire::RemoteError(QStringLiteral("internal error of the server"));
    }
}

} // namespace zq::service
