// The pictures and the certificate-authority file shipped with the program, under ":/assets".
namespace nv {
void assetsLinked() {}
}  // namespace nv
