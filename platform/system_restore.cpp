/*
 * Asks the WMI service in root\default to run SystemRestore.CreateRestorePoint. The request goes
 * from locator to connection, class, method signature and input instance, then sets three
 * arguments and calls ExecMethod. The ReturnValue of the output object decides the result, and any
 * failed step returns false at once. The helpers build the VARIANT arguments that are put into the
 * input instance.
 */
#include "platform/system_restore.h"

#include <windows.h>
#include <wbemidl.h>

#include "platform/handles.h"

namespace kelvo {
namespace {

// Sets a property of a method's input object; false when that fails.
bool PutArgument(IWbemClassObject* arguments, const wchar_t* name, UniqueVariant value) {
  // The variant is taken by value, so it is released when this returns, after Put has stored it.
  return SUCCEEDED(arguments->Put(name, 0, value.get(), 0));
}

UniqueVariant TextVariant(const std::wstring& text) {
  UniqueVariant v;
  // VT_BSTR marks bstrVal as the live member of the VARIANT.
  v.get()->vt = VT_BSTR;
  v.get()->bstrVal = ::SysAllocString(text.c_str());
  return v;
}

UniqueVariant NumberVariant(LONG number) {
  UniqueVariant v;
  v.get()->vt = VT_I4;
  v.get()->lVal = number;
  return v;
}

}  // namespace

// CreateRestorePoint(description, 12 = MODIFY_SETTINGS, 100 = BEGIN_SYSTEM_CHANGE) on
// root\default:SystemRestore.
bool RequestSystemRestorePoint(const std::wstring& description) {
  // It is declared first, so it outlives every COM pointer and string below, all of which are
  // destroyed before it.
  const ComScope com;
  ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  ComPtr<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.put())))) {
    return false;
  }
  // After the connection, the proxy blanket makes calls through services run with impersonation.
  ComPtr<IWbemServices> services;
  const UniqueBstr name_space(::SysAllocString(L"root\\default"));
  if (FAILED(locator->ConnectServer(name_space.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                    nullptr, services.put()))) {
    return false;
  }
  ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                      RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

  const UniqueBstr class_name(::SysAllocString(L"SystemRestore"));
  const UniqueBstr method_name(::SysAllocString(L"CreateRestorePoint"));
  ComPtr<IWbemClassObject> restore_class;
  ComPtr<IWbemClassObject> signature;
  ComPtr<IWbemClassObject> arguments;
  ComPtr<IWbemClassObject> outcome;
  // The chain stops at the first failure. A method without an input signature also fails, since no
  // argument instance can be spawned from it.
  if (FAILED(services->GetObject(class_name.get(), 0, nullptr, restore_class.put(), nullptr)) ||
      FAILED(restore_class->GetMethod(method_name.get(), 0, signature.put(), nullptr)) ||
      !signature || FAILED(signature->SpawnInstance(0, arguments.put())) ||
      !PutArgument(arguments.get(), L"Description", TextVariant(description)) ||
      !PutArgument(arguments.get(), L"RestorePointType", NumberVariant(12)) ||
      !PutArgument(arguments.get(), L"EventType", NumberVariant(100)) ||
      FAILED(services->ExecMethod(class_name.get(), method_name.get(), 0, nullptr,
                                  arguments.get(), outcome.put(), nullptr)) ||
      !outcome) {
    return false;
  }
  // Only a ReturnValue of 0 means a checkpoint exists; no answer at all means none was made.
  UniqueVariant value;
  if (FAILED(outcome->Get(L"ReturnValue", 0, value.get(), nullptr, nullptr))) return false;
  // lVal is read for both VT_I4 and VT_UI4; the two share storage, so 0 reads as 0 in either case.
  return ((*value).vt == VT_I4 || (*value).vt == VT_UI4) && (*value).lVal == 0;
}

}  // namespace kelvo
