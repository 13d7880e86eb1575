/**
 * The tilt in degrees, within [-0.8, 0.8), of a topic drawn in the hand-drawn look. It hashes the
 * id alone, so a topic keeps its tilt across redraws, restarts and machines: "root" gives -0.1568.
 */
export function handDrawnAngle(id: string): number {
  let a = 0;
  for (let i = 0; i < id.length; i++) a = (Math.imul(31, a) + id.charCodeAt(i)) | 0;
  // Plain numbers hold |−2³¹| exactly, which 32-bit arithmetic could not.
  const magnitude = Math.abs(a);
  return -0.8 + ((magnitude % 1000) / 1000) * 1.6;
}
