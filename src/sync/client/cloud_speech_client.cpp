/*
 * Passes the transcriber's requests on to the signed-in cloud client, and sorts the exceptions
 * that client throws into SpeechFailure kinds the voice pipeline can act on.
 */
#include "sync/client/cloud_speech_client.h"

#include "sync/client/cloud_service_client.h"
#include "sync/client/service_error.h"

namespace tuvo::sync {

QCoro::Task<json::Object> CloudSpeechClient::send(QByteArray method, QString path, QByteArray bytes, Headers headers) {
  // Keeps the client alive across the request even when the session changes meanwhile.
  const std::shared_ptr<CloudServiceClient> client = m_client;
  json::Object reply = co_await client->send(std::move(method), std::move(path), std::nullopt, std::move(bytes),
                                             std::move(headers));
  co_return reply;
}

std::optional<SpeechFailure> readSpeechFailure(const std::exception_ptr &error) {
  if (!error) return std::nullopt;
  SpeechFailure failure;
  // Rethrowing is how the dynamic type behind an exception_ptr is recovered. Handlers are tried in
  // order, so the general ServiceError has to stay below the specific ones, or it would take
  // failures meant for them.
  try {
    std::rethrow_exception(error);
  } catch (const SignedOutError &e) {
    failure.kind = SpeechFailure::Kind::session;
    failure.message = e.message();
  } catch (const UnreachableError &e) {
    failure.kind = SpeechFailure::Kind::unreachable;
    failure.message = e.message();
    // An unreachable service may still have answered with a status; 0 stands for none.
    failure.status = e.status().value_or(0);
    failure.reachedServer = e.answered();
  } catch (const ServerRefusal &e) {
    failure.kind = SpeechFailure::Kind::serverError;
    failure.message = e.message();
    failure.status = e.status();
    failure.code = e.code();
    failure.body = e.body();
  } catch (const OutdatedClientError &e) {
    failure.kind = SpeechFailure::Kind::updateRequired;
    failure.message = e.message();
  } catch (const ServiceError &e) {
    failure.kind = SpeechFailure::Kind::client;
    failure.message = e.message();
  } catch (...) {
    // A foreign exception gives nothing, so the caller can tell it apart from a failure of this
    // client.
    return std::nullopt;
  }
  return failure;
}

}  // namespace tuvo::sync
