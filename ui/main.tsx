import { createRoot } from "react-dom/client";

const root = document.querySelector(".workspace-root");
if (root) createRoot(root).render(<div>Nodeloom</div>);
